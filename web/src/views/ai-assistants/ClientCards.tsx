import type { McpClient } from '../../records/types';

export function ClientCards({ clients }: { clients: McpClient[] }) {
  return (
    <>
      {clients.map((client) => (
        <section key={client.id} data-client={client.id} className="torlu-card flex flex-col gap-[10px] p-[18px]">
          <div className="flex items-start gap-[12px]">
            <div className="min-w-0 flex-1">
              <h2 className="text-[15px] font-semibold text-[#F8FAFC]">{client.name}</h2>
              <p className="text-[12.5px] text-[#94A3B8]">{client.description}</p>
            </div>
            <span className="torlu-badge-cyan font-mono-telemetry flex shrink-0 items-center gap-[6px] rounded-[6px] px-[8px] py-[2px] text-[11px]">
              <span className="h-[6px] w-[6px] rounded-full bg-[#22D3EE]" aria-hidden="true" />
              {client.connected ? 'Ready' : 'Standby'}
            </span>
          </div>
          {client.tools.length > 0 && (
            <ul className="flex flex-wrap gap-[6px]">
              {client.tools.map((tool) => (
                <li key={tool} className="font-mono-telemetry rounded-[5px] border border-[#1E293B] bg-[#02050B] px-[6px] py-[2px] text-[10.5px] text-[#94A3B8]">
                  {tool}
                </li>
              ))}
            </ul>
          )}
        </section>
      ))}
    </>
  );
}

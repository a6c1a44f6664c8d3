import type { WindowLayoutItem } from '../../records/types';

export function LayoutSketch({ layout }: { layout: WindowLayoutItem[] }) {
  return (
    <div
      data-testid="layout-sketch"
      className="relative h-[156px] w-full overflow-hidden rounded-[8px] border border-[#1E293B] bg-[#02050B]"
    >
      {layout.map((item) => (
        <div
          key={item.id}
          data-testid="layout-box"
          style={{ left: `${item.xPct}%`, top: `${item.yPct}%`, width: `${item.wPct}%`, height: `${item.hPct}%` }}
          className={`absolute flex flex-col justify-between overflow-hidden rounded-[6px] border bg-[#0B111E] p-[6px] ${
            item.active ? 'border-[#334155] border-t-2 border-t-[#FF6A00]' : 'border-[#1E293B]'
          }`}
        >
          <span className="font-mono-telemetry truncate text-[10px] text-[#F8FAFC]">{item.app}</span>
          <span className="flex flex-col gap-[4px]">
            <span className="h-[4px] w-3/4 rounded-full bg-[#1E293B]" />
            <span className="h-[4px] w-1/2 rounded-full bg-[#162033]" />
          </span>
        </div>
      ))}
    </div>
  );
}

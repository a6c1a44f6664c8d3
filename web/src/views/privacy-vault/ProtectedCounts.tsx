import type { PrivacyStats } from '../../records/types';

/** Only the first four reasons (passwords, password managers, private windows, banking) have room here. */
const SHOWN_REASONS = 4;

export function ProtectedCounts({ stats }: { stats: PrivacyStats | null }) {
  const reasons = stats?.reasons.slice(0, SHOWN_REASONS) ?? [];
  return (
    <div className="rounded-[10px] border border-[#1E293B] bg-[#02050B] p-[14px]">
      <div className="flex items-center justify-between">
        <h3 className="font-mono-telemetry text-[10.5px] uppercase tracking-[0.12em] text-[#94A3B8]">
          Automatically Protected
        </h3>
        <span data-testid="blocked-total" className="torlu-badge-cyan font-mono-telemetry rounded-[6px] px-[8px] py-[2px] text-[11px]">
          {`${stats?.totalBlocked ?? 0} blocked`}
        </span>
      </div>
      {reasons.length > 0 && (
        <ul className="mt-[10px] grid grid-cols-2 gap-x-[16px] gap-y-[6px]">
          {reasons.map((row) => (
            <li key={row.reason} data-reason={row.reason} className="flex items-center justify-between gap-[8px] text-[12px]">
              <span className="truncate text-[#CBD5E1]">{row.label}</span>
              <span className="font-mono-telemetry text-[#F8FAFC]">{row.droppedCount}</span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

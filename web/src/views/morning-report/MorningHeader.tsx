import { SwitchTrack } from '../controls/SwitchTrack';

interface MorningHeaderProps {
  dateLabel: string;
  enabled: boolean;
  onToggle(): void;
}

export function MorningHeader({ dateLabel, enabled, onToggle }: MorningHeaderProps) {
  return (
    <div className="flex items-end justify-between gap-[16px] flex-wrap">
      <div className="flex flex-col gap-[4px]">
        <span className="font-mono-telemetry text-[11px] uppercase tracking-[0.08em] text-[#64748B]">
          Morning Brief · {dateLabel}
        </span>
        <h1 className="m-0 text-[23px] font-bold text-[#F8FAFC]">Your 30-second catch-up</h1>
      </div>
      {/* The whole card is the switch, so a click anywhere on it flips the preference. */}
      <button
        type="button"
        role="switch"
        aria-checked={enabled}
        aria-label="Morning Report"
        onClick={onToggle}
        className="torlu-card flex items-center gap-[14px] px-[14px] py-[10px] cursor-pointer text-left"
      >
        <span className="flex flex-col">
          <span className="text-[12.5px] font-semibold text-[#F8FAFC]">Morning Report</span>
          <span className="text-[11px] text-[#94A3B8]">{enabled ? 'Shown daily at startup' : 'Off'}</span>
        </span>
        <SwitchTrack on={enabled} />
      </button>
    </div>
  );
}

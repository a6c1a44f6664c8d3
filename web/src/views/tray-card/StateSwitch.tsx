const SEGMENTS: Array<{ state: string; label: string }> = [
  { state: 'live', label: 'Live' },
  { state: 'paused', label: 'Pause' },
  { state: 'shield', label: 'Shield' },
];

function segmentClass(selected: boolean, state: string): string {
  if (!selected) return 'bg-transparent text-[#64748B] hover:text-[#F8FAFC]';
  return state === 'shield' ? 'bg-[#FF6A00] text-[#FFFFFF]' : 'bg-[#162033] text-[#F8FAFC]';
}

interface StateSwitchProps {
  state: string;
  onChoose(state: string): void;
}

/** A click re-sends the current state too, so the user can push it again after a failed change. */
export function StateSwitch({ state, onChoose }: StateSwitchProps) {
  // Any state other than live or paused is displayed as the shield.
  const current = state === 'live' || state === 'paused' ? state : 'shield';
  return (
    <div className="grid grid-cols-3 gap-[2px] p-[2px] rounded-[8px] bg-[#02050B] border border-[#1E293B]">
      {SEGMENTS.map(({ state: segment, label }) => {
        const selected = segment === current;
        return (
          <button
            key={segment}
            type="button"
            aria-pressed={selected}
            onClick={() => onChoose(segment)}
            className={`py-[6px] rounded-[6px] text-[11px] font-medium border-0 cursor-pointer ${segmentClass(selected, segment)}`}
          >
            {label}
          </button>
        );
      })}
    </div>
  );
}

import type { BriefingView } from '../frame/frameState';

interface BriefingSwitchProps {
  briefingView: BriefingView;
  onSelect(view: BriefingView): void;
}

const CHOICES: Array<{ id: BriefingView; label: string }> = [
  { id: 'report', label: 'Morning Report' },
  { id: 'agents', label: 'AI Assistants' },
];

export function BriefingSwitch({ briefingView, onSelect }: BriefingSwitchProps) {
  return (
    <div className="flex justify-center pt-[20px]">
      <div className="flex gap-[2px] p-[2px] rounded-[9px] bg-[#0B111E] border border-[#1E293B]">
        {CHOICES.map(({ id, label }) => {
          const selected = id === briefingView;
          return (
            <button
              key={id}
              type="button"
              aria-pressed={selected}
              onClick={() => onSelect(id)}
              className={`px-[14px] py-[6px] rounded-[7px] text-[12px] font-medium border cursor-pointer ${
                selected
                  ? 'bg-[#162033] text-[#F8FAFC] border-[#334155]'
                  : 'bg-transparent text-[#94A3B8] hover:text-[#F8FAFC] border-transparent'
              }`}
            >
              {label}
            </button>
          );
        })}
      </div>
    </div>
  );
}

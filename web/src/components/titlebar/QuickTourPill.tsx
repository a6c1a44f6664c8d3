import { Compass } from 'lucide-react';

export function QuickTourPill({ onOpenTour }: { onOpenTour(): void }) {
  return (
    <button
      type="button"
      title="Interactive 4-step walkthrough"
      onClick={onOpenTour}
      className="flex items-center gap-[6px] h-[28px] px-[10px] whitespace-nowrap rounded-[7px] bg-[#0B111E] border border-[#1E293B] hover:border-[#334155] text-[11.5px] font-medium text-[#CBD5E1] hover:text-[#F8FAFC] cursor-pointer"
    >
      <Compass size={14} color="#FF6A00" aria-hidden="true" />
      <span className="hidden md:inline">Quick Tour</span>
    </button>
  );
}

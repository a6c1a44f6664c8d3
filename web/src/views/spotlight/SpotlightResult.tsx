import { useEffect, useRef } from 'react';
import { Layers, RotateCcwClock, Shield, Sparkles } from 'lucide-react';
import type { SpotlightIcon, SpotlightItem } from './spotlightItems';

const ICONS: Record<SpotlightIcon, { Icon: typeof Layers; colour: string }> = {
  thread: { Icon: Layers, colour: '#CBD5E1' },
  brief: { Icon: Sparkles, colour: '#FF6A00' },
  timeline: { Icon: RotateCcwClock, colour: '#94A3B8' },
  shield: { Icon: Shield, colour: '#FF6A00' },
};

interface SpotlightResultProps {
  item: SpotlightItem;
  highlighted: boolean;
  onHover(): void;
  onChoose(): void;
}

export function SpotlightResult({ item, highlighted, onHover, onChoose }: SpotlightResultProps) {
  const { Icon, colour } = ICONS[item.icon];
  const row = useRef<HTMLButtonElement>(null);
  // The keyboard moves the highlight past the list's visible rows: the list follows it.
  useEffect(() => {
    if (highlighted) row.current?.scrollIntoView?.({ block: 'nearest' });
  }, [highlighted]);
  return (
    <button
      ref={row}
      type="button"
      data-highlighted={highlighted}
      onMouseEnter={onHover}
      onClick={onChoose}
      className={`w-full flex items-center gap-[12px] px-[14px] py-[10px] rounded-[8px] text-left cursor-pointer border-0 border-l-2 ${
        highlighted ? 'bg-[#162033] border-l-[#FF6A00]' : 'bg-transparent border-l-transparent hover:bg-[#16203380]'
      }`}
    >
      <Icon size={16} color={colour} aria-hidden="true" className="shrink-0" />
      <span className="flex-1 min-w-0 flex flex-col">
        <span className="text-[13px] font-semibold text-[#F8FAFC] truncate">{item.title}</span>
        <span className="font-mono-telemetry text-[11px] text-[#64748B] truncate">{item.subtitle}</span>
      </span>
      {highlighted ? (
        <span className="shrink-0 font-mono-telemetry text-[10.5px] text-[#F8FAFC] bg-[#0B111E] border border-[#334155] rounded-[6px] px-[8px] py-[2px]">
          Enter to Open ↵
        </span>
      ) : (
        <span className="shrink-0 font-mono-telemetry text-[10px] text-[#64748B] bg-[#0B111E] border border-[#1E293B] rounded-[6px] px-[8px] py-[2px]">
          {item.badge}
        </span>
      )}
    </button>
  );
}

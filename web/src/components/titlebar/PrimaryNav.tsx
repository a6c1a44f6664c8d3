import { FileText, Focus, Lock, type LucideIcon } from 'lucide-react';
import type { Tab } from '../../frame/frameState';

interface PrimaryNavProps {
  activeTab: Tab;
  briefCount: number;
  onSelectTab(tab: Tab): void;
}

const TABS: Array<{ id: Tab; label: string; Icon: LucideIcon }> = [
  { id: 'focus', label: 'Focus', Icon: Focus },
  { id: 'briefing', label: 'Briefing', Icon: FileText },
  { id: 'vault', label: 'Vault', Icon: Lock },
];

export function PrimaryNav({ activeTab, briefCount, onSelectTab }: PrimaryNavProps) {
  return (
    <nav
      aria-label="Primary Navigation"
      className="flex items-center gap-[2px] p-[2px] rounded-[9px] bg-[#0B111E] border border-[#1E293B]"
    >
      {TABS.map(({ id, label, Icon }) => {
        const selected = id === activeTab;
        return (
          <button
            key={id}
            type="button"
            data-tab={id}
            aria-current={selected ? 'page' : undefined}
            onClick={() => onSelectTab(id)}
            className={`flex items-center gap-[8px] h-[30px] px-[14px] whitespace-nowrap rounded-[7px] text-[12.5px] font-medium border cursor-pointer ${
              selected
                ? 'bg-[#162033] text-[#F8FAFC] border-[#334155]'
                : 'bg-transparent text-[#94A3B8] hover:text-[#F8FAFC] border-transparent'
            }`}
          >
            <Icon size={14} color={selected ? '#F8FAFC' : '#64748B'} aria-hidden="true" />
            {label}
            {id === 'briefing' && briefCount > 0 && (
              <span
                data-testid="brief-count"
                className="font-mono-telemetry px-[6px] rounded-[5px] text-[10px] bg-[#02050B] border border-[#1E293B] text-[#F8FAFC]"
              >
                {briefCount}
              </span>
            )}
          </button>
        );
      })}
    </nav>
  );
}

import { Settings } from 'lucide-react';
import type { Tab } from '../../frame/frameState';

export function SettingsGear({ activeTab, onSelectTab }: { activeTab: Tab; onSelectTab(tab: Tab): void }) {
  const selected = activeTab === 'settings';
  return (
    <button
      type="button"
      title="Settings"
      aria-label="Settings"
      onClick={() => onSelectTab(selected ? 'focus' : 'settings')}
      className={`flex items-center justify-center w-[28px] h-[28px] rounded-[7px] border cursor-pointer ${
        selected
          ? 'bg-[#162033] border-[#334155] text-[#F8FAFC]'
          : 'bg-transparent border-transparent text-[#94A3B8] hover:text-[#F8FAFC] hover:bg-[#0B111E]'
      }`}
    >
      <Settings size={14} aria-hidden="true" />
    </button>
  );
}

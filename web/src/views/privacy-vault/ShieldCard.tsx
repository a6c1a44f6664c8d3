import { Shield } from 'lucide-react';
import type { SettingsEdit } from '../../frame/recordChains';
import type { CollectorHealth, PrivacyStats, UserSettings } from '../../records/types';
import { act } from '../act';
import { appendEntry } from '../controls/listEntries';
import { addingEntry, removingEntry } from '../controls/settingsEdits';
import { ToggleSwitch } from '../controls/ToggleSwitch';
import { BlockList } from './BlockList';
import { ProtectedCounts } from './ProtectedCounts';

interface ShieldCardProps {
  health: CollectorHealth;
  shieldOn: boolean;
  settings: UserSettings | null;
  privacyStats: PrivacyStats | null;
  onChangeCollectorState(state: string): Promise<void>;
  onPauseMinutes(minutes: number): Promise<void>;
  onChangeSettings(edit: SettingsEdit): Promise<void>;
}

type ListKey = 'blockedApps' | 'blockedDomains';

const PLAIN_BUTTON = 'bg-[#02050B] border-[#1E293B] text-[#94A3B8] hover:text-[#F8FAFC] hover:border-[#334155]';
const SELECTED_BUTTON = 'bg-[#162033] border-[#334155] text-[#F8FAFC]';

export function ShieldCard(props: ShieldCardProps) {
  const { health, settings, privacyStats, onChangeCollectorState, onPauseMinutes, onChangeSettings } = props;
  const { shieldOn } = props;

  const pauseButtons = [
    { label: 'Live', minutes: 0, selected: !health.isPaused },
    { label: 'Pause 1 Hour', minutes: 60, selected: false },
    { label: 'Pause Indefinitely', minutes: -1, selected: false },
  ];

  async function addTo(key: ListKey, typed: string): Promise<boolean> {
    if (!settings) return false;
    const lowerCase = key === 'blockedDomains';
    const outcome = appendEntry(settings[key], typed, lowerCase);
    if (outcome.kind === 'empty') return false;
    if (outcome.kind === 'duplicate') return true;
    try {
      await onChangeSettings(addingEntry(key, typed, lowerCase));
      return true;
    } catch {
      return false;
    }
  }

  function removeFrom(key: ListKey, entry: string) {
    if (!settings) return;
    act(onChangeSettings(removingEntry(key, entry)));
  }

  return (
    <section className="torlu-card-glass torlu-hero-rule flex flex-col gap-[18px] p-[20px]">
      <div className="flex items-center gap-[12px]">
        <div className="flex h-[36px] w-[36px] shrink-0 items-center justify-center rounded-[9px] bg-[#162033]">
          <Shield size={18} color="#FF6A00" aria-hidden="true" />
        </div>
        <div className="min-w-0 flex-1">
          <h2 className="text-[15.5px] font-bold text-[#F8FAFC]">Private Shield</h2>
          <p className="text-[12px] text-[#94A3B8]">
            {shieldOn ? 'Strict local redaction active' : 'Automatic privacy guard active'}
          </p>
        </div>
        <ToggleSwitch
          large
          onColor="orange"
          checked={shieldOn}
          label="Private Shield"
          onToggle={() => act(onChangeCollectorState(shieldOn ? 'live' : 'shield'))}
        />
      </div>

      <div className="grid grid-cols-3 gap-[8px]">
        {pauseButtons.map((button) => (
          <button
            key={button.label}
            type="button"
            aria-pressed={button.selected}
            onClick={() => act(onPauseMinutes(button.minutes))}
            className={`rounded-[8px] border px-[8px] py-[8px] text-[12px] font-medium cursor-pointer transition-colors ${
              button.selected ? SELECTED_BUTTON : PLAIN_BUTTON
            }`}
          >
            {button.label}
          </button>
        ))}
      </div>

      <ProtectedCounts stats={privacyStats} />

      <BlockList
        title="Never record these apps"
        placeholder="e.g. signal.exe"
        entries={settings?.blockedApps ?? []}
        onAdd={(typed) => addTo('blockedApps', typed)}
        onRemove={(entry) => removeFrom('blockedApps', entry)}
      />
      <BlockList
        title="Never record these websites"
        placeholder="e.g. online.mybank.com"
        entries={settings?.blockedDomains ?? []}
        onAdd={(typed) => addTo('blockedDomains', typed)}
        onRemove={(entry) => removeFrom('blockedDomains', entry)}
      />
    </section>
  );
}

import { SlidersVertical } from 'lucide-react';
import type { SettingsEdit } from '../../frame/recordChains';
import type { UserSettings } from '../../records/types';
import { act } from '../act';
import { settingThreshold } from '../controls/settingsEdits';

const DEFAULT_THRESHOLD = 65;
/** Saves of the slider still waiting for their turn give way to the newest position. */
const THRESHOLD_CHANGE = 'briefThreshold';

interface BriefingFilterCardProps {
  settings: UserSettings | null;
  onChangeSettings(edit: SettingsEdit, replaceableAs?: string): Promise<void>;
}

/**
 * While its saves are on their way the slider shows where the user put it (the frame keeps that
 * choice in the settings it hands over); once the last one is answered it shows the stored
 * threshold, which the store clamps, so a position outside the kept range springs back then.
 */
export function BriefingFilterCard({ settings, onChangeSettings }: BriefingFilterCardProps) {
  const threshold = settings?.briefThreshold ?? DEFAULT_THRESHOLD;

  function change(value: number) {
    if (!settings) return;
    act(onChangeSettings(settingThreshold(value), THRESHOLD_CHANGE));
  }

  return (
    <section className="torlu-card flex flex-col gap-[10px] p-[18px]">
      <div className="flex items-center gap-[8px]">
        <SlidersVertical size={16} color="#FF6A00" aria-hidden="true" />
        <h2 className="flex-1 text-[15px] font-semibold text-[#F8FAFC]">Briefing Filter</h2>
        <span data-testid="threshold-label" className="font-mono-telemetry text-[12px] text-[#CBD5E1]">
          {`Threshold ${Math.round(threshold)}`}
        </span>
      </div>
      <p className="text-[12px] text-[#94A3B8]">Controls how important a session must be to appear in your Priority list.</p>
      <input
        type="range"
        aria-label="Briefing threshold"
        min={30}
        max={90}
        step={5}
        value={threshold}
        onChange={(event) => change(Number(event.target.value))}
        className="w-full accent-[#FF6A00] cursor-pointer"
      />
    </section>
  );
}

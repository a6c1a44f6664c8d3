import { SlidersVertical } from 'lucide-react';
import type { UserSettings } from '../../records/types';
import { act } from '../act';

const DEFAULT_THRESHOLD = 65;

interface BriefingFilterCardProps {
  settings: UserSettings | null;
  onSaveSettings(settings: UserSettings): Promise<void>;
}

/**
 * The slider stays bound to the page's stored threshold: the store clamps the
 * value, and the returned settings move the thumb to what was really kept.
 */
export function BriefingFilterCard({ settings, onSaveSettings }: BriefingFilterCardProps) {
  const threshold = settings?.briefThreshold ?? DEFAULT_THRESHOLD;

  function change(value: number) {
    if (!settings) return;
    act(onSaveSettings({ ...settings, briefThreshold: value }));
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

import { Compass } from 'lucide-react';
import { TorluLogo, type LogoMode } from '../../components/TorluLogo';
import { isCollectorState } from '../../records/types';

export function AboutCard({ collectorState, onReplayTour }: { collectorState: string; onReplayTour(): void }) {
  const mode: LogoMode = isCollectorState(collectorState) ? collectorState : 'live';
  return (
    <section className="torlu-card torlu-hero-rule flex items-center gap-[12px] p-[18px]">
      <TorluLogo mode={mode} size={32} showSubbrand />
      <span className="font-mono-telemetry text-[11.5px] text-[#64748B]">v2.1.3</span>
      <button
        type="button"
        onClick={onReplayTour}
        className="torlu-btn-ghost ml-auto flex items-center gap-[6px] px-[12px] py-[7px] text-[12px]"
      >
        <Compass size={14} color="#FF6A00" aria-hidden="true" />
        Quick Tour
      </button>
    </section>
  );
}

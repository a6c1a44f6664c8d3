import type { CollectorHealth, WorkThread } from '../records/types';
import { TorluLogo, type LogoMode } from '../components/TorluLogo';
import { act } from './act';
import { PlaceholderButton } from './ViewPlaceholder';

export interface TrayCardProps {
  health: CollectorHealth;
  activeThread: WorkThread | null;
  onChangeState(state: string): Promise<void>;
  onOpenFocusCanvas(): void;
  onViewTimeline(): void;
  onOpenSettings(): void;
}

const logoMode = (state: string): LogoMode => (state === 'shield' || state === 'paused' ? state : 'live');

export function TrayCard({ health, activeThread, onChangeState, onOpenFocusCanvas, onViewTimeline, onOpenSettings }: TrayCardProps) {
  return (
    <section data-view="tray-card" aria-label="TORLU tray" className="torlu-card-glass p-[16px] flex flex-col gap-[10px] text-[13px]">
      <TorluLogo mode={logoMode(health.state)} size={20} />
      <p className="text-[#94A3B8]">
        Collector: <span data-testid="tray-state" className="text-[#F8FAFC]">{health.state}</span>
      </p>
      <p className="text-[#F8FAFC]">{activeThread ? activeThread.title : 'No open work yet'}</p>
      <div className="flex gap-[6px]">
        <PlaceholderButton label="Live" onClick={() => act(onChangeState('live'))} />
        <PlaceholderButton label="Pause" onClick={() => act(onChangeState('paused'))} />
        <PlaceholderButton label="Shield" onClick={() => act(onChangeState('shield'))} />
      </div>
      <PlaceholderButton label="Open Focus Canvas" onClick={onOpenFocusCanvas} />
      <PlaceholderButton label="Rewind Today" onClick={onViewTimeline} />
      <PlaceholderButton label="Settings" onClick={onOpenSettings} />
    </section>
  );
}

import type { CollectorHealth, WorkThread } from '../records/types';
import { TorluLogo } from '../components/TorluLogo';
import { RefusalNote } from './tray-card/RefusalNote';
import { StateSwitch } from './tray-card/StateSwitch';
import { trayStateDisplay } from './tray-card/trayState';
import { useStateChoice } from './tray-card/useStateChoice';

export interface TrayCardProps {
  health: CollectorHealth;
  activeThread: WorkThread | null;
  onChangeState(state: string): Promise<void>;
  onOpenFocusCanvas(): void;
  onViewTimeline(): void;
  onOpenSettings(): void;
}

const LINK_CLASS = 'bg-transparent border-0 p-0 cursor-pointer text-[11.5px] text-[#94A3B8] hover:text-[#F8FAFC]';

function LinkSeparator() {
  return (
    <span aria-hidden="true" className="text-[#1E293B]">
      ·
    </span>
  );
}

export function TrayCard({ health, activeThread, onChangeState, onOpenFocusCanvas, onViewTimeline, onOpenSettings }: TrayCardProps) {
  const display = trayStateDisplay(health.state);
  const paused = health.state === 'paused';
  const { refusal, choose: changeState, dismiss } = useStateChoice(onChangeState);

  return (
    <section
      data-view="tray-card"
      aria-label="TORLU tray"
      className="w-[320px] h-full rounded-[10px] bg-[#0B111E] border border-[#1E293B] p-[16px] flex flex-col gap-[14px] text-[#F8FAFC]"
    >
      <div className="flex items-center justify-between">
        <TorluLogo mode={display.logoMode} size={20} />
        <div className="flex items-center gap-[6px]">
          <span aria-hidden="true" className="w-[6px] h-[6px] rounded-full" style={{ backgroundColor: display.dotColour }} />
          <span data-testid="tray-state" className="font-mono-telemetry text-[10.5px] text-[#94A3B8]">
            {display.word}
          </span>
        </div>
      </div>

      <StateSwitch state={health.state} onChoose={changeState} />
      <RefusalNote text={refusal} onClose={dismiss} />

      {/* The thread's box takes the height the card has beyond its parts. */}
      <div className="flex-1 rounded-[8px] bg-[#162033] border border-[#1E293B] p-[12px] flex flex-col gap-[4px] min-w-0">
        <span className="font-mono-telemetry text-[10px] uppercase text-[#64748B]">Where You Left Off</span>
        <p data-testid="tray-thread-title" className="m-0 text-[13px] font-semibold leading-[18px] min-h-[18px] truncate">
          {activeThread ? activeThread.title : 'Ready to track your day'}
        </p>
        <p className="m-0 text-[11.5px] text-[#94A3B8] line-clamp-2">
          {activeThread ? activeThread.summary : 'Automatically remembering your open tabs, files, and apps.'}
        </p>
      </div>

      <div className="flex items-center justify-between px-[2px]">
        <button type="button" className={LINK_CLASS} onClick={onViewTimeline}>
          Rewind Today
        </button>
        <LinkSeparator />
        <button type="button" className={LINK_CLASS} onClick={() => changeState(paused ? 'live' : 'paused')}>
          {paused ? 'Resume' : 'Pause'}
        </button>
        <LinkSeparator />
        <button type="button" className={LINK_CLASS} onClick={onOpenSettings}>
          Vault
        </button>
      </div>

      <button
        type="button"
        onClick={onOpenFocusCanvas}
        className="w-full py-[9px] rounded-[8px] border-0 cursor-pointer bg-[#FF6A00] hover:bg-[#E65F00] text-[#FFFFFF] text-[12.5px] font-semibold"
      >
        Open TORLU →
      </button>
    </section>
  );
}

import { Check } from 'lucide-react';
import type { WorkThread } from '../../records/types';
import { REOPENING_TEXT, useRestoreBusy } from '../restoreBusy';
import { restoreLabel, threadTimeLabel } from './morningLabels';

interface PriorityCardProps {
  thread: WorkThread;
  onInspect(): void;
  onTomorrow(): void;
  onDone(): void;
  onRestore(): void;
}

export function PriorityCard({ thread, onInspect, onTomorrow, onDone, onRestore }: PriorityCardProps) {
  const reopening = useRestoreBusy(thread.threadId);
  return (
    <li data-testid="priority-card" className="torlu-card p-[16px] flex items-center gap-[16px]">
      <div className="flex-1 min-w-0 flex flex-col gap-[4px]">
        <div className="flex items-baseline gap-[8px] min-w-0">
          <button
            type="button"
            onClick={onInspect}
            className="min-w-0 truncate bg-transparent border-0 p-0 cursor-pointer text-left text-[15px] font-semibold text-[#F8FAFC] hover:text-[#FF6A00]"
          >
            {thread.title}
          </button>
          <span className="shrink-0 font-mono-telemetry text-[11px] text-[#64748B]">{threadTimeLabel(thread.updatedAt)}</span>
        </div>
        <p className="m-0 text-[12.5px] text-[#94A3B8] truncate">{thread.summary}</p>
      </div>
      <div className="flex items-center gap-[8px] shrink-0">
        <button
          type="button"
          onClick={onTomorrow}
          className="bg-transparent border-0 px-[8px] py-[6px] cursor-pointer text-[12px] font-medium text-[#94A3B8] hover:text-[#F8FAFC]"
        >
          Tomorrow
        </button>
        <button
          type="button"
          onClick={onDone}
          className="flex items-center gap-[4px] bg-transparent border-0 px-[8px] py-[6px] cursor-pointer text-[12px] font-medium text-[#94A3B8] hover:text-[#22D3EE]"
        >
          <Check size={13} aria-hidden="true" />
          Done
        </button>
        <button
          type="button"
          disabled={reopening}
          aria-busy={reopening}
          onClick={onRestore}
          className="torlu-btn-ghost px-[12px] py-[6px] text-[12px] disabled:cursor-default disabled:opacity-60"
        >
          {reopening ? REOPENING_TEXT : restoreLabel(thread.windowCount)}
        </button>
      </div>
    </li>
  );
}

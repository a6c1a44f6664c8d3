import { Check } from 'lucide-react';
import type { WorkThread } from '../../records/types';
import { act } from '../act';
import { REOPENING_TEXT, useRestoreBusy } from '../restoreBusy';
import { itemCountLabel, relativeAge } from './canvasText';
import type { ThreadActions } from './threadActions';

type SideActions = Pick<ThreadActions, 'onInspectThread' | 'onResumeThread' | 'onMarkDone'>;

function SideCard({ thread, onInspectThread, onResumeThread, onMarkDone }: SideActions & { thread: WorkThread }) {
  const id = thread.threadId;
  const reopening = useRestoreBusy(id);
  return (
    <article data-testid="side-card" className="torlu-card flex min-h-0 flex-1 flex-col justify-between gap-[10px] p-[20px]">
      <div className="flex flex-col gap-[8px]">
        <div className="flex items-center justify-between gap-[8px]">
          <span className="font-mono-telemetry text-[11px] text-[#94A3B8]">{relativeAge(thread.updatedAt)}</span>
          <span className="torlu-badge-slate font-mono-telemetry rounded-[5px] px-[7px] py-[2px] text-[10px]">
            {itemCountLabel(thread.windowCount)}
          </span>
        </div>
        <button
          type="button"
          onClick={() => act(onInspectThread(id))}
          className="cursor-pointer truncate border-0 bg-transparent p-0 text-left text-[15.5px] font-semibold text-[#F8FAFC] hover:text-[#FF6A00]"
        >
          {thread.title}
        </button>
        <p className="m-0 line-clamp-2 text-[12.5px] text-[#94A3B8]">{thread.summary}</p>
      </div>
      <div className="flex items-center justify-between gap-[8px] border-t border-[#1E293B] pt-[10px]">
        <div className="flex min-w-0 gap-[6px]">
          {thread.chips.slice(0, 2).map((chip, index) => (
            <span
              key={`${index}-${chip.label}`}
              className="max-w-[125px] truncate rounded-[5px] bg-[#162033] px-[7px] py-[2px] text-[11px] text-[#CBD5E1]"
            >
              {chip.label}
            </span>
          ))}
        </div>
        <div className="flex shrink-0 items-center gap-[6px]">
          <button
            type="button"
            title="Mark finished"
            aria-label="Mark finished"
            onClick={() => act(onMarkDone(id))}
            className="flex cursor-pointer items-center border-0 bg-transparent p-[4px] text-[#64748B] hover:text-[#22D3EE]"
          >
            <Check size={14} aria-hidden="true" />
          </button>
          <button
            type="button"
            disabled={reopening}
            aria-busy={reopening}
            onClick={() => act(onResumeThread(id))}
            className="cursor-pointer border-0 bg-transparent p-0 text-[11.5px] font-medium text-[#F8FAFC] hover:text-[#FF6A00] disabled:cursor-default disabled:opacity-60"
          >
            {reopening ? REOPENING_TEXT : 'Resume →'}
          </button>
        </div>
      </div>
    </article>
  );
}

export function SideColumn({ threads, ...actions }: SideActions & { threads: WorkThread[] }) {
  if (threads.length === 0) {
    return (
      <div className="torlu-card flex flex-col items-center justify-center gap-[6px] p-[24px] text-center">
        <span className="text-[13.5px] font-medium text-[#F8FAFC]">All caught up</span>
        <span className="max-w-[260px] text-[12px] text-[#94A3B8]">
          As you open other projects or browser tabs, they appear here automatically.
        </span>
      </div>
    );
  }
  return (
    <div className="flex min-w-0 flex-col gap-[16px]">
      {threads.map((thread) => (
        <SideCard key={thread.threadId} thread={thread} {...actions} />
      ))}
    </div>
  );
}

import type { WorkThread } from '../../records/types';
import { act } from '../act';
import { relativeAge } from './canvasText';

interface EarlierWorkspacesProps {
  threads: WorkThread[];
  onInspectThread(threadId: string): Promise<void>;
  onOpenTimeline(): void;
}

export function EarlierWorkspaces({ threads, onInspectThread, onOpenTimeline }: EarlierWorkspacesProps) {
  return (
    <section aria-label="Earlier Workspaces" className="mt-[24px]">
      <div className="mb-[10px] flex items-center justify-between">
        <span className="font-mono-telemetry text-[11px] uppercase tracking-[0.08em] text-[#64748B]">Earlier Workspaces</span>
        <button
          type="button"
          onClick={onOpenTimeline}
          className="cursor-pointer border-0 bg-transparent p-0 text-[12px] text-[#94A3B8] hover:text-[#F8FAFC]"
        >
          Open full timeline →
        </button>
      </div>
      <div className="grid grid-cols-1 gap-[12px] md:grid-cols-3">
        {threads.map((thread) => (
          <button
            key={thread.threadId}
            type="button"
            data-testid="earlier-card"
            onClick={() => act(onInspectThread(thread.threadId))}
            className="torlu-card flex min-w-0 cursor-pointer flex-col gap-[4px] p-[14px] text-left"
          >
            <span className="flex w-full items-center justify-between gap-[8px]">
              <span className="truncate text-[13px] font-semibold text-[#F8FAFC]">{thread.title}</span>
              <span className="font-mono-telemetry shrink-0 text-[10.5px] text-[#64748B]">{relativeAge(thread.updatedAt)}</span>
            </span>
            <span className="w-full truncate text-[12px] text-[#94A3B8]">{thread.summary}</span>
          </button>
        ))}
      </div>
    </section>
  );
}

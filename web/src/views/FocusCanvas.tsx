import type { WorkThread } from '../records/types';
import { act } from './act';
import { PlaceholderButton, ViewPlaceholder } from './ViewPlaceholder';

export interface FocusCanvasProps {
  threads: WorkThread[];
  machineName: string;
  resumingId: string | null;
  onInspectThread(threadId: string): Promise<void>;
  onResumeThread(threadId: string): Promise<void>;
  onOpenUri(uri: string): Promise<void>;
  onSnoozeThread(threadId: string, hours: number): Promise<void>;
  onMarkDone(threadId: string): Promise<void>;
  onOpenTimeline(): void;
}

export function FocusCanvas({ threads, machineName, onInspectThread, onOpenTimeline }: FocusCanvasProps) {
  return (
    <ViewPlaceholder view="focus-canvas" title="Focus">
      <p>
        {threads.length} open threads on {machineName}
      </p>
      <ul className="flex flex-col gap-[4px]">
        {threads.map((thread) => (
          <li key={thread.threadId}>
            <button
              type="button"
              data-thread-id={thread.threadId}
              onClick={() => act(onInspectThread(thread.threadId))}
              className="bg-transparent border-0 p-0 text-left text-[#F8FAFC] cursor-pointer hover:underline"
            >
              {thread.title}
            </button>
          </li>
        ))}
      </ul>
      <PlaceholderButton label="Rewind Today" onClick={onOpenTimeline} />
    </ViewPlaceholder>
  );
}

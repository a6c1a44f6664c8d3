import type { WorkThread } from '../records/types';
import { PlaceholderButton } from './ViewPlaceholder';

export interface SpotlightRecallProps {
  open: boolean;
  threads: WorkThread[];
  collectorState: string;
  onClose(): void;
  onSelectThread(threadId: string): void;
  onOpenTimeline(): void;
  onOpenBrief(): void;
  onToggleShield(): void;
}

export function SpotlightRecall(props: SpotlightRecallProps) {
  if (!props.open) return null;
  // Every choice closes the recall after its action.
  const choose = (action: () => void) => () => {
    action();
    props.onClose();
  };
  return (
    <div className="fixed inset-0 z-40 flex items-start justify-center p-[12px] pt-[72px]">
      <div role="dialog" aria-label="Spotlight Recall" data-view="spotlight" className="torlu-card-glass w-full max-w-[640px] p-[20px] flex flex-col gap-[8px]">
        <h1 className="text-[16px] font-semibold text-[#F8FAFC]">Spotlight Recall</h1>
        <ul className="flex flex-col gap-[4px] text-[13px]">
          {props.threads.map((thread) => (
            <li key={thread.threadId}>
              <button
                type="button"
                onClick={choose(() => props.onSelectThread(thread.threadId))}
                className="bg-transparent border-0 p-0 text-left text-[#F8FAFC] cursor-pointer hover:underline"
              >
                {thread.title}
              </button>
            </li>
          ))}
        </ul>
        <PlaceholderButton label="Open Daily Recovery Brief" onClick={choose(props.onOpenBrief)} />
        <PlaceholderButton label="Rewind Today's Session" onClick={choose(props.onOpenTimeline)} />
        <PlaceholderButton
          label={props.collectorState === 'shield' ? 'Disable Private Shield' : 'Enable Private Shield'}
          onClick={choose(props.onToggleShield)}
        />
        <PlaceholderButton label="Close" onClick={props.onClose} />
      </div>
    </div>
  );
}

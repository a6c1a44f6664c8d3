import { useState } from 'react';
import type { DailyBrief } from '../records/types';
import { act } from './act';
import { MorningHeader } from './morning-report/MorningHeader';
import { PriorityCard } from './morning-report/PriorityCard';
import { RecapSection } from './morning-report/RecapSection';
import { SNOOZE_UNTIL_TOMORROW_HOURS } from './morning-report/morningLabels';

export interface MorningReportViewProps {
  brief: DailyBrief | null;
  morningReportEnabled: boolean;
  onToggleMorningReport(enabled: boolean): Promise<void>;
  onRestoreWorkspace(threadId: string): Promise<void>;
  onOpenUri(uri: string): Promise<void>;
  onInspectThread(threadId: string): Promise<void>;
  onSnoozeThread(threadId: string, hours: number): Promise<void>;
  onMarkDone(threadId: string): Promise<void>;
  onStartMorningSession(): Promise<void>;
}

const COLUMN = 'w-full max-w-[920px] mx-auto px-[24px] py-[20px] flex flex-col gap-[20px]';

export function MorningReportView(props: MorningReportViewProps) {
  const { brief } = props;
  const [starting, setStarting] = useState(false);
  const enabled = props.morningReportEnabled;

  if (!brief) {
    return (
      <div data-view="morning-report" className={COLUMN}>
        <div className="torlu-card p-[32px] text-center text-[13px] text-[#94A3B8]">Preparing your Morning Report...</div>
      </div>
    );
  }

  const startMorning = async () => {
    setStarting(true);
    try {
      await props.onStartMorningSession();
    } catch {
      // The frame has already reported the failure in its toast.
    } finally {
      setStarting(false);
    }
  };

  const queue = brief.priorityQueue;
  return (
    <div data-view="morning-report" className={COLUMN}>
      <MorningHeader
        dateLabel={brief.dateLabel}
        enabled={enabled}
        onToggle={() => act(props.onToggleMorningReport(!enabled))}
      />

      {enabled && brief.recapItems.length > 0 && (
        <RecapSection
          items={brief.recapItems}
          showStart={queue.length > 0}
          starting={starting}
          onStart={() => void startMorning()}
          onOpenUri={(uri) => act(props.onOpenUri(uri))}
          onRestore={(threadId) => act(props.onRestoreWorkspace(threadId))}
        />
      )}

      <section aria-label="Open Priorities" className="flex flex-col gap-[12px]">
        <div className="flex items-center justify-between gap-[12px]">
          <h2 className="m-0 font-mono-telemetry text-[11px] font-semibold uppercase tracking-[0.08em] text-[#94A3B8]">
            Open Priorities ({queue.length})
          </h2>
          <span className="text-[11.5px] text-[#64748B]">One click reopens right where you stopped</span>
        </div>
        {queue.length === 0 ? (
          <div className="torlu-card p-[24px] text-center text-[13px] text-[#94A3B8]">Nothing overdue right now.</div>
        ) : (
          <ul className="m-0 p-0 list-none flex flex-col gap-[10px]">
            {queue.map((thread, index) => (
              <PriorityCard
                key={`${index}-${thread.threadId}`}
                thread={thread}
                onInspect={() => act(props.onInspectThread(thread.threadId))}
                onTomorrow={() => act(props.onSnoozeThread(thread.threadId, SNOOZE_UNTIL_TOMORROW_HOURS))}
                onDone={() => act(props.onMarkDone(thread.threadId))}
                onRestore={() => act(props.onRestoreWorkspace(thread.threadId))}
              />
            ))}
          </ul>
        )}
      </section>
    </div>
  );
}

import { ArrowLeft } from 'lucide-react';
import { useState } from 'react';
import type { TimelineSnapshot } from '../records/types';
import { Scrubber } from './session-timeline/Scrubber';
import { SnapshotDetails } from './session-timeline/SnapshotDetails';
import { rangeLabel, shownIndex } from './session-timeline/timelineMath';

export interface SessionTimelineViewProps {
  snapshots: TimelineSnapshot[];
  onBackToFocus(): void;
  onRestoreMoment(threadId: string, snapshotId: string, uris: string[]): Promise<void>;
  restoredMessage: string | null;
}

export function SessionTimelineView({ snapshots, onBackToFocus, onRestoreMoment }: SessionTimelineViewProps) {
  // The selection is a position in the list, so a refresh that shortens the list lands on its end.
  const [selected, setSelected] = useState(() => Math.max(0, snapshots.length - 1));
  const count = snapshots.length;
  const shown = shownIndex(selected, count);
  const current = count > 0 ? snapshots[shown] : null;

  return (
    <section data-view="session-timeline" aria-label="Rewind Today's Session" className="mx-auto max-w-[1160px] px-[24px] py-[16px]">
      <button
        type="button"
        onClick={onBackToFocus}
        className="flex cursor-pointer items-center gap-[6px] border-0 bg-transparent p-0 text-[12px] text-[#94A3B8] hover:text-[#F8FAFC]"
      >
        <ArrowLeft size={14} aria-hidden="true" />
        Back to Focus
      </button>
      <div className="mx-auto mb-[16px] mt-[8px] flex max-w-[640px] flex-col items-center gap-[4px] text-center">
        <h1 className="m-0 text-[22px] font-bold tracking-[-0.02em] text-[#F8FAFC]">Rewind Today's Session</h1>
        <p className="m-0 text-[13px] text-[#94A3B8]">Drag the orange line to inspect and restore any earlier point today</p>
      </div>
      <div className="torlu-card mb-[16px] p-[16px]">
        <div className="font-mono-telemetry mb-[14px] flex items-center justify-between gap-[8px] text-[11px] text-[#64748B]">
          <span data-testid="timeline-range">{rangeLabel(snapshots)}</span>
          <span data-testid="timeline-count">{count} Saved Checkpoints</span>
        </div>
        {current ? (
          <Scrubber snapshots={snapshots} shown={shown} onSelect={setSelected} />
        ) : (
          <div className="flex h-[88px] items-center justify-center rounded-[8px] border border-[#1E293B] bg-[#02050B] text-[12px] text-[#64748B]">
            No session history recorded yet today.
          </div>
        )}
      </div>
      {current && <SnapshotDetails snapshot={current} onRestoreMoment={onRestoreMoment} />}
    </section>
  );
}

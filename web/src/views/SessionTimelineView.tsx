import type { TimelineSnapshot } from '../records/types';
import { PlaceholderButton, ViewPlaceholder } from './ViewPlaceholder';

export interface SessionTimelineViewProps {
  snapshots: TimelineSnapshot[];
  onBackToFocus(): void;
  onRestoreMoment(threadId: string, snapshotId: string, uris: string[]): Promise<void>;
  restoredMessage: string | null;
}

export function SessionTimelineView({ snapshots, onBackToFocus }: SessionTimelineViewProps) {
  return (
    <ViewPlaceholder view="session-timeline" title="Rewind Today's Session">
      <p>{snapshots.length} snapshots</p>
      <PlaceholderButton label="Back to Focus" onClick={onBackToFocus} />
    </ViewPlaceholder>
  );
}

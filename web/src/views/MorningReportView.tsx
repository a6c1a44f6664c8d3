import type { DailyBrief } from '../records/types';
import { ViewPlaceholder } from './ViewPlaceholder';

export interface MorningReportViewProps {
  brief: DailyBrief | null;
  morningReportEnabled: boolean;
  onToggleMorningReport(enabled: boolean): Promise<void>;
  onRestoreWorkspace(threadId: string): Promise<void>;
  onOpenUri(uri: string): Promise<void>;
  onInspectThread(threadId: string): Promise<void>;
  onSnoozeThread(threadId: string, hours: number): Promise<void>;
  onMarkDone(threadId: string): Promise<void>;
  onStartMorningSession(): void;
}

export function MorningReportView({ brief, morningReportEnabled }: MorningReportViewProps) {
  return (
    <ViewPlaceholder view="morning-report" title="Morning Report">
      <p>{brief ? `${brief.dateLabel}: ${brief.recapItems.length} recap items` : 'No brief yet'}</p>
      <p>Morning Report is {morningReportEnabled ? 'on' : 'off'}</p>
    </ViewPlaceholder>
  );
}

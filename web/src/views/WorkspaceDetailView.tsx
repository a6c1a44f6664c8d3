import type { ThreadDetail } from '../records/types';
import { PlaceholderButton, ViewPlaceholder } from './ViewPlaceholder';

export interface WorkspaceDetailViewProps {
  detail: ThreadDetail | null;
  onBack(): void;
  onResumeWindows(threadId: string): Promise<void>;
  onOpenUri(uri: string): Promise<void>;
  onHandOffToOrvane(threadId: string): Promise<void>;
  statusMessage: string | null;
}

export function WorkspaceDetailView({ detail, onBack }: WorkspaceDetailViewProps) {
  return (
    <ViewPlaceholder view="workspace-detail" title="Workspace Detail">
      <p>{detail ? detail.thread.title : 'Loading workspace…'}</p>
      <PlaceholderButton label="Back to Focus" onClick={onBack} />
    </ViewPlaceholder>
  );
}

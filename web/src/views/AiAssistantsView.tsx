import type { GatePolicy, McpStatus, UserSettings } from '../records/types';
import { ViewPlaceholder } from './ViewPlaceholder';

export interface AiAssistantsViewProps {
  mcp: McpStatus | null;
  settings: UserSettings | null;
  onUpdateGatePolicy(policies: GatePolicy): Promise<void>;
  onSendBriefToOrvane(): Promise<void>;
  onShowToast(text: string): void;
}

export function AiAssistantsView({ mcp }: AiAssistantsViewProps) {
  return (
    <ViewPlaceholder view="ai-assistants" title="AI Assistants">
      <p>{mcp ? `${mcp.clients.length} assistant integrations` : 'Assistant status not read yet'}</p>
    </ViewPlaceholder>
  );
}

import type { GatePolicy, McpStatus, UserSettings } from '../records/types';
import { ClientCards } from './ai-assistants/ClientCards';
import { ConnectCard } from './ai-assistants/ConnectCard';
import { HandoffGateCard } from './ai-assistants/HandoffGateCard';

export interface AiAssistantsViewProps {
  mcp: McpStatus | null;
  settings: UserSettings | null;
  onSetGate(key: keyof GatePolicy, value: boolean): Promise<void>;
  onSendBriefToOrvane(): Promise<void>;
  onShowToast(text: string): void;
}

export function AiAssistantsView({ mcp, settings, onSetGate, onSendBriefToOrvane, onShowToast }: AiAssistantsViewProps) {
  return (
    <section
      data-view="ai-assistants"
      aria-label="AI Assistants"
      className="mx-auto flex w-full max-w-[1140px] flex-col px-[24px] py-[24px]"
    >
      <header className="mx-auto mb-[24px] max-w-[660px] text-center">
        <h1 className="text-[24px] font-bold text-[#F8FAFC]">Connected AI Assistants</h1>
        <p className="mt-[6px] text-[13px] text-[#94A3B8]">
          Let your favorite AI tools know what you worked on — your data stays on this PC until you allow access
        </p>
      </header>
      <div className="grid grid-cols-1 items-start gap-[20px] lg:grid-cols-[58fr_42fr]">
        <div className="flex flex-col gap-[16px]">
          <ClientCards clients={mcp?.clients ?? []} />
          <ConnectCard cloudLinked={settings?.syncMode === 'pro_cloud'} onShowToast={onShowToast} />
        </div>
        <HandoffGateCard
          policies={mcp?.policies ?? null}
          onSetGate={onSetGate}
          onSendBriefToOrvane={onSendBriefToOrvane}
        />
      </div>
    </section>
  );
}

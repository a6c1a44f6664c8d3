import { ArrowLeft, CircleCheck, ClipboardCopy, Send } from 'lucide-react';
import type { ThreadDetail } from '../records/types';
import { act } from './act';
import { REOPENING_TEXT, useRestoreBusy } from './restoreBusy';
import { unixNow } from './focus-canvas/canvasText';
import { AppsAndFiles, BrowserTabs } from './workspace-detail/AppsAndTabs';
import { itemCount, updatedAgeLabel } from './workspace-detail/detailText';
import { LayoutSketch } from './workspace-detail/LayoutSketch';
import { SectionHeading } from './workspace-detail/SectionHeading';

export interface WorkspaceDetailViewProps {
  detail: ThreadDetail | null;
  onBack(): void;
  onResumeWindows(threadId: string): Promise<void>;
  onOpenUri(uri: string): Promise<void>;
  onHandOffToOrvane(threadId: string): Promise<void>;
  statusMessage: string | null;
  /** Why the record could not be read (the thread went away, the database failed); none while it loads. */
  failure?: string | null;
}

function BackButton({ onBack }: { onBack(): void }) {
  return (
    <button
      type="button"
      onClick={onBack}
      className="flex cursor-pointer items-center gap-[6px] border-0 bg-transparent p-0 text-[12px] font-medium text-[#94A3B8] hover:text-[#F8FAFC]"
    >
      <ArrowLeft size={14} aria-hidden="true" />
      Back to Focus
    </button>
  );
}

export function WorkspaceDetailView(props: WorkspaceDetailViewProps) {
  const { detail, onBack, onResumeWindows, onOpenUri, onHandOffToOrvane, failure = null } = props;
  const reopening = useRestoreBusy(detail?.thread.threadId ?? '');
  if (!detail) {
    return (
      <section data-view="workspace-detail" aria-label="Workspace Detail" className="mx-auto max-w-[1040px] px-[24px] py-[32px]">
        <BackButton onBack={onBack} />
        {failure === null ? (
          <div className="torlu-card mt-[16px] p-[32px] text-center text-[13px] text-[#94A3B8]">Loading workspace details...</div>
        ) : (
          <div role="alert" data-testid="detail-failure" className="torlu-card mt-[16px] flex flex-col items-center gap-[14px] p-[32px] text-center text-[13px] text-[#94A3B8]">
            <p className="m-0">{failure}</p>
            <button type="button" onClick={onBack} className="torlu-btn-ghost px-[14px] py-[7px] text-[12.5px]">
              Back to Focus
            </button>
          </div>
        )}
      </section>
    );
  }
  const { thread } = detail;
  const n = itemCount(detail);
  return (
    <section data-view="workspace-detail" aria-label="Workspace Detail" className="mx-auto max-w-[1040px] p-[24px]">
      <BackButton onBack={onBack} />
      <article className="torlu-card-glass mt-[16px] p-[24px]">
        <header className="flex flex-col gap-[16px] border-b border-[#1E293B] pb-[20px] sm:flex-row sm:items-start sm:justify-between">
          <div className="flex min-w-0 flex-col gap-[8px]">
            <div className="flex flex-wrap items-center gap-[8px]">
              <span
                data-testid="detail-badge"
                className={`${thread.isHighStakes ? 'torlu-badge-high-stakes' : 'torlu-badge-slate'} font-mono-telemetry rounded-[5px] px-[8px] py-[2px] text-[11px]`}
              >
                {thread.stakesBadge}
              </span>
              <span data-testid="detail-age" className="font-mono-telemetry text-[11px] text-[#64748B]">
                {updatedAgeLabel(thread.updatedAt, unixNow())} · {n === 1 ? '1 item' : `${n} items`}
              </span>
            </div>
            <h1 className="m-0 text-[20px] font-bold text-[#F8FAFC]">{thread.title}</h1>
            <p className="m-0 text-[12.5px] text-[#94A3B8]">{thread.summary}</p>
          </div>
          <span className="torlu-badge-cyan font-mono-telemetry flex shrink-0 items-center gap-[6px] self-start rounded-[6px] px-[10px] py-[4px] text-[11px] font-medium">
            <CircleCheck size={13} aria-hidden="true" />
            {detail.verifiedPill}
          </span>
        </header>
        <div className="mt-[20px] grid grid-cols-1 gap-[24px] lg:grid-cols-[55fr_45fr]">
          <div className="flex min-w-0 flex-col gap-[20px]">
            <AppsAndFiles items={detail.windowsAndFiles} onOpenUri={onOpenUri} />
            <BrowserTabs items={detail.chromeTabs} onOpenUri={onOpenUri} />
          </div>
          <div className="flex min-w-0 flex-col justify-between gap-[16px]">
            <section>
              <SectionHeading>Window Layout</SectionHeading>
              <LayoutSketch layout={detail.windowLayout} />
            </section>
            <section>
              <SectionHeading icon={<ClipboardCopy size={13} aria-hidden="true" />}>Recent Clipboard Activity</SectionHeading>
              <div
                data-testid="clipboard-snippet"
                className="font-mono-telemetry whitespace-pre-wrap rounded-[8px] border border-[#1E293B] bg-[#02050B] p-[12px] text-[11px] leading-relaxed text-[#94A3B8]"
              >
                {detail.lastClipboardSnippet}
              </div>
            </section>
            <div className="flex flex-wrap gap-[10px] border-t border-[#1E293B] pt-[16px]">
              <button
                type="button"
                disabled={reopening}
                aria-busy={reopening}
                onClick={() => act(onResumeWindows(thread.threadId))}
                className="torlu-cta-primary flex-1 whitespace-nowrap px-[14px] py-[9px] text-[12.5px]"
              >
                {reopening ? REOPENING_TEXT : `Reopen Workspace (${n}) →`}
              </button>
              <button
                type="button"
                onClick={() => act(onHandOffToOrvane(thread.threadId))}
                className="flex cursor-pointer items-center gap-[6px] rounded-[8px] border border-[#1E293B] bg-[#162033] px-[14px] py-[9px] text-[12.5px] font-medium text-[#F8FAFC] hover:border-[#334155]"
              >
                <Send size={13} className="text-[#CBD5E1]" aria-hidden="true" />
                Send to Orvane
              </button>
            </div>
          </div>
        </div>
      </article>
    </section>
  );
}

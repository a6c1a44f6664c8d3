import { ArrowRight, Check, Clock, ExternalLink, FileCodeCorner, Globe, Layers, Target } from 'lucide-react';
import { useEffect } from 'react';
import { FIRST_THREAD_CARD_MARK, markFirstPaint } from '../../frame/paintMarks';
import type { WorkThread } from '../../records/types';
import { act } from '../act';
import { isWebAddress, relativeAge, shortLocationLabel } from './canvasText';
import type { ThreadActions } from './threadActions';

interface HeroCardProps extends ThreadActions {
  thread: WorkThread;
  resuming: boolean;
}

function heroBadge(thread: WorkThread): string {
  if (thread.isHighStakes) return 'Top Priority';
  return thread.stakesBadge || 'Active Workspace';
}

export function HeroCard({ thread, resuming, onInspectThread, onResumeThread, onOpenUri, onSnoozeThread, onMarkDone }: HeroCardProps) {
  const id = thread.threadId;
  const inspect = () => act(onInspectThread(id));
  useEffect(() => markFirstPaint(FIRST_THREAD_CARD_MARK), []);
  return (
    <article
      data-testid="hero-card"
      className="torlu-card-glass torlu-hero-rule flex min-w-0 flex-col justify-between gap-[14px] p-[20px]"
    >
      <div className="flex flex-col gap-[10px]">
        <div className="flex items-center justify-between gap-[8px]">
          <span className="torlu-badge-high-stakes font-mono-telemetry rounded-[5px] px-[8px] py-[3px] text-[10.5px] uppercase">
            {heroBadge(thread)}
          </span>
          <span className="font-mono-telemetry text-[11.5px] text-[#64748B]">{relativeAge(thread.updatedAt)}</span>
        </div>
        <button
          type="button"
          onClick={inspect}
          className="cursor-pointer border-0 bg-transparent p-0 text-left text-[20px] font-bold text-[#F8FAFC] hover:text-[#FF6A00]"
        >
          {thread.title}
        </button>
        <p className="m-0 text-[13px] text-[#94A3B8]">{thread.summary}</p>
        {thread.rootGoal !== '' && (
          <div className="flex min-w-0 items-center gap-[6px] rounded-[8px] border border-[#1E293B] bg-[#02050B] px-[10px] py-[7px] text-[12px]">
            <Target size={13} className="shrink-0 text-[#FF6A00]" aria-hidden="true" />
            <span className="truncate text-[#94A3B8]">
              Goal: <span className="font-medium text-[#F8FAFC]">{thread.rootGoal}</span>
            </span>
          </div>
        )}
        {thread.locationUris.length > 0 && (
          <div className="flex flex-col gap-[6px]">
            <span className="font-mono-telemetry text-[10.5px] uppercase text-[#64748B]">
              Jump Straight Back In ({thread.locationUris.length} saved)
            </span>
            {thread.locationUris.slice(0, 3).map((uri, index) => (
              <button
                key={`${index}-${uri}`}
                type="button"
                data-testid="hero-location"
                title={uri}
                onClick={() => act(onOpenUri(uri))}
                className="flex min-w-0 cursor-pointer items-center gap-[8px] rounded-[8px] border border-[#1E293B] bg-[#02050B] px-[10px] py-[7px] text-left hover:border-[#334155]"
              >
                {isWebAddress(uri) ? (
                  <Globe size={14} className="shrink-0 text-[#CBD5E1]" aria-hidden="true" />
                ) : (
                  <FileCodeCorner size={14} className="shrink-0 text-[#94A3B8]" aria-hidden="true" />
                )}
                <span className="min-w-0 flex-1 truncate text-[12.5px] text-[#F8FAFC]">{shortLocationLabel(uri)}</span>
                <span className="flex shrink-0 items-center gap-[4px] text-[11.5px] text-[#94A3B8]">
                  Open
                  <ExternalLink size={12} aria-hidden="true" />
                </span>
              </button>
            ))}
          </div>
        )}
      </div>
      <div className="flex flex-wrap items-center justify-between gap-[8px] border-t border-[#1E293B] pt-[14px]">
        <div className="flex items-center gap-[6px]">
          <button type="button" onClick={inspect} className="torlu-btn-ghost flex items-center gap-[6px] px-[10px] py-[6px] text-[12px]">
            <Layers size={13} aria-hidden="true" />
            Inspect
          </button>
          <button
            type="button"
            title="Remind me in 2 hours"
            onClick={() => act(onSnoozeThread(id, 2))}
            className="flex cursor-pointer items-center gap-[6px] rounded-[8px] border border-[#1E293B] bg-transparent px-[10px] py-[6px] text-[12px] text-[#94A3B8] hover:text-[#F8FAFC]"
          >
            <Clock size={13} aria-hidden="true" />
            Later
          </button>
          <button
            type="button"
            title="Mark finished (5s undo)"
            onClick={() => act(onMarkDone(id))}
            className="flex cursor-pointer items-center gap-[6px] rounded-[8px] border border-[#1E293B] bg-transparent px-[10px] py-[6px] text-[12px] text-[#94A3B8] hover:text-[#F8FAFC]"
          >
            <Check size={13} className="text-[#22D3EE]" aria-hidden="true" />
            Done
          </button>
        </div>
        <button
          type="button"
          disabled={resuming}
          onClick={() => act(onResumeThread(id))}
          className="torlu-cta-primary flex items-center gap-[6px] px-[14px] py-[8px] text-[13px]"
        >
          {resuming ? 'Reopening...' : 'Resume Workspace'}
          <ArrowRight size={14} aria-hidden="true" />
        </button>
      </div>
    </article>
  );
}

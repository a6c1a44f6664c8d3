import { ArrowRight, ExternalLink, Sparkles, Target } from 'lucide-react';
import type { AskAnswer } from '../../records/types';
import { act } from '../act';
import { REOPENING_TEXT, useRestoreBusy } from '../restoreBusy';
import { answerSourceLabel } from './canvasText';
import { CloseButton } from '../../components/CloseButton';

interface AnswerCardProps {
  answer: AskAnswer;
  onResumeThread(threadId: string): Promise<void>;
  onInspectThread(threadId: string): Promise<void>;
  onOpenUri(uri: string): Promise<void>;
  onDismiss(): void;
}

export function AnswerCard({ answer, onResumeThread, onInspectThread, onOpenUri, onDismiss }: AnswerCardProps) {
  const matched = answer.matchedThreadId ?? '';
  const reopening = useRestoreBusy(matched);
  return (
    <section
      data-testid="answer-card"
      aria-label="Answer"
      className="torlu-card-glass mb-[20px] flex items-start justify-between gap-[12px] p-[16px]"
    >
      <div className="flex min-w-0 flex-col gap-[8px]">
        <div className="flex items-center gap-[6px]">
          <Sparkles size={13} className="text-[#FF6A00]" aria-hidden="true" />
          <span
            data-testid="answer-source"
            className="font-mono-telemetry text-[11px] uppercase tracking-[0.06em] text-[#CBD5E1]"
          >
            {answerSourceLabel(answer)}
          </span>
        </div>
        <h2 className="m-0 text-[15.5px] font-bold text-[#F8FAFC]">{answer.headline}</h2>
        <p className="m-0 text-[13px] leading-relaxed text-[#94A3B8]">{answer.body}</p>
        {answer.goalReminder !== '' && (
          <div className="flex items-center gap-[6px] self-start rounded-[7px] bg-[#162033] px-[10px] py-[5px] text-[12px] text-[#F8FAFC]">
            <Target size={13} className="shrink-0 text-[#FF6A00]" aria-hidden="true" />
            <span>Goal reminder: {answer.goalReminder}</span>
          </div>
        )}
        <div className="mt-[4px] flex flex-wrap items-center gap-[8px]">
          {matched !== '' && (
            <>
              <button
                type="button"
                disabled={reopening}
                aria-busy={reopening}
                onClick={() => act(onResumeThread(matched))}
                className="torlu-cta-primary flex items-center gap-[6px] px-[12px] py-[7px] text-[12.5px]"
              >
                {reopening ? REOPENING_TEXT : 'Open Right Where I Left Off'}
                <ArrowRight size={14} aria-hidden="true" />
              </button>
              <button
                type="button"
                onClick={() => act(onInspectThread(matched))}
                className="torlu-btn-ghost px-[12px] py-[7px] text-[12.5px]"
              >
                Inspect Details
              </button>
            </>
          )}
          {answer.directLinks.map((link, index) => (
            <button
              key={`${index}-${link.uri}`}
              type="button"
              title={link.uri}
              onClick={() => act(onOpenUri(link.uri))}
              className="flex cursor-pointer items-center gap-[6px] rounded-[8px] border border-[#1E293B] bg-[#02050B] px-[10px] py-[6px] text-[12px] text-[#CBD5E1] hover:border-[#334155] hover:text-[#F8FAFC]"
            >
              <ExternalLink size={12} className="shrink-0" aria-hidden="true" />
              <span className="max-w-[180px] truncate">{link.label}</span>
            </button>
          ))}
        </div>
      </div>
      <CloseButton
        label="Dismiss answer"
        onClick={onDismiss}
        iconSize={14}
        className="flex shrink-0 cursor-pointer items-center rounded-[6px] border-0 bg-transparent p-[4px] text-[#64748B] hover:bg-[#162033] hover:text-[#F8FAFC]"
      />
    </section>
  );
}

import { ArrowRight, RotateCcwClock, Sparkles } from 'lucide-react';
import type { FormEvent } from 'react';
import { CloseButton } from '../../components/CloseButton';

const SUGGESTIONS = ['Where did I leave off?', 'Reopen recent tabs', 'Find latest files'];

interface AskBarProps {
  question: string;
  busy: boolean;
  onQuestionChange(text: string): void;
  onAsk(text: string): void;
  onClear(): void;
  onOpenTimeline(): void;
}

export function AskBar({ question, busy, onQuestionChange, onAsk, onClear, onOpenTimeline }: AskBarProps) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onAsk(question);
  };
  return (
    <>
      <form
        onSubmit={submit}
        className="torlu-field-row mt-[16px] flex h-[46px] w-full items-center gap-[10px] rounded-[10px] border border-[#1E293B] bg-[#0B111E] pl-[14px] pr-[7px] focus-within:border-[#334155]"
      >
        <Sparkles size={16} className="shrink-0 text-[#FF6A00]" aria-hidden="true" />
        <input
          type="text"
          value={question}
          onChange={(event) => onQuestionChange(event.target.value)}
          placeholder="Ask TORLU anything — e.g. Where was that report? or What was I doing?"
          aria-label="Ask TORLU"
          className="min-w-0 flex-1 border-0 bg-transparent text-[13.5px] text-[#F8FAFC] outline-none placeholder:text-[#64748B]"
        />
        {question !== '' && (
          <CloseButton
            label="Clear question"
            onClick={onClear}
            iconSize={14}
            className="flex shrink-0 cursor-pointer items-center border-0 bg-transparent p-[4px] text-[#64748B] hover:text-[#F8FAFC]"
          />
        )}
        <button
          type="submit"
          disabled={busy}
          className="torlu-cta-primary flex h-[32px] shrink-0 items-center gap-[6px] px-[14px] text-[12.5px]"
        >
          {busy ? 'Searching...' : 'Ask'}
          <ArrowRight size={14} aria-hidden="true" />
        </button>
      </form>
      <div className="mt-[10px] flex flex-wrap justify-center gap-[6px]">
        {SUGGESTIONS.map((text) => (
          <button
            key={text}
            type="button"
            onClick={() => onAsk(text)}
            className="cursor-pointer rounded-[7px] border border-[#1E293B] bg-[#0B111E] px-[10px] py-[5px] text-[11.5px] text-[#94A3B8] hover:text-[#F8FAFC]"
          >
            {text}
          </button>
        ))}
        <button
          type="button"
          onClick={onOpenTimeline}
          className="flex cursor-pointer items-center gap-[5px] rounded-[7px] border border-[#1E293B] bg-[#162033] px-[10px] py-[5px] text-[11.5px] font-medium text-[#F8FAFC]"
        >
          <RotateCcwClock size={12} aria-hidden="true" />
          Rewind Today
        </button>
      </div>
    </>
  );
}

import { useMemo, useState } from 'react';
import { commandClient } from '../client/pageClient';
import type { AskAnswer, WorkThread } from '../records/types';
import { AnswerCard } from './focus-canvas/AnswerCard';
import { AskBar } from './focus-canvas/AskBar';
import { distinctByTitle } from './focus-canvas/canvasText';
import { EarlierWorkspaces } from './focus-canvas/EarlierWorkspaces';
import { HeroCard } from './focus-canvas/HeroCard';
import { SideColumn } from './focus-canvas/SideColumn';

export interface FocusCanvasProps {
  threads: WorkThread[];
  machineName: string;
  resumingId: string | null;
  onInspectThread(threadId: string): Promise<void>;
  onResumeThread(threadId: string): Promise<void>;
  onOpenUri(uri: string): Promise<void>;
  onSnoozeThread(threadId: string, hours: number): Promise<void>;
  onMarkDone(threadId: string): Promise<void>;
  onOpenTimeline(): void;
}

export function FocusCanvas(props: FocusCanvasProps) {
  const { threads, machineName, resumingId, onOpenTimeline, ...actions } = props;
  const [question, setQuestion] = useState('');
  const [busy, setBusy] = useState(false);
  const [answer, setAnswer] = useState<AskAnswer | null>(null);
  const distinct = useMemo(() => distinctByTitle(threads), [threads]);
  const [hero, ...rest] = distinct;

  const ask = async (given: string) => {
    const text = given.trim();
    if (text === '') return;
    setQuestion(text);
    setBusy(true);
    try {
      setAnswer(await commandClient.askTorlu(text));
    } catch {
      // A failed question leaves the last answer in place; there is nothing to tell.
    } finally {
      setBusy(false);
    }
  };

  return (
    <section data-view="focus-canvas" aria-label="Focus" className="mx-auto max-w-[1140px] px-[24px] py-[20px]">
      <div className="mx-auto mb-[20px] flex max-w-[840px] flex-col items-center text-center">
        <h1 className="m-0 text-[26px] font-bold tracking-[-0.02em] text-[#F8FAFC]">Pick up where you left off</h1>
        <p className="m-0 mt-[6px] text-[13px] text-[#94A3B8]">
          Watching everything on <span className="font-medium text-[#F8FAFC]">{machineName}</span> · Ask TORLU anytime you
          lose your place
        </p>
        <AskBar
          question={question}
          busy={busy}
          onQuestionChange={setQuestion}
          onAsk={(text) => void ask(text)}
          onClear={() => {
            setQuestion('');
            setAnswer(null);
          }}
          onOpenTimeline={onOpenTimeline}
        />
      </div>
      {answer && <AnswerCard answer={answer} {...actions} onDismiss={() => setAnswer(null)} />}
      {hero ? (
        <>
          <div className="grid grid-cols-1 items-stretch gap-[20px] lg:grid-cols-[3fr_2fr]">
            <HeroCard thread={hero} resuming={resumingId === hero.threadId} {...actions} />
            <SideColumn threads={rest.slice(0, 2)} {...actions} />
          </div>
          {rest.length > 2 && (
            <EarlierWorkspaces
              threads={rest.slice(2, 5)}
              onInspectThread={actions.onInspectThread}
              onOpenTimeline={onOpenTimeline}
            />
          )}
        </>
      ) : (
        <div className="torlu-card mx-auto flex max-w-[540px] flex-col gap-[8px] p-[40px] text-center">
          <span className="text-[16px] font-semibold text-[#F8FAFC]">TORLU is watching quietly</span>
          <span className="text-[13px] text-[#94A3B8]">
            Just work normally. Your active apps, documents, and browser tabs will appear here in a few moments—no manual
            setup required.
          </span>
        </div>
      )}
    </section>
  );
}

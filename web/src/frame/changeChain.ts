import { askedNow, type AskedAt } from '../client/askedAt';
import { commandErrorText } from '../client/commandError';
import type { UnsentNotes } from './unsentChanges';

/**
 * One step of a change to a record: given the record as it now stands (null while the page has
 * none) and when the user asked for the change, it sends its command and answers the record as
 * stored afterwards, or answers null when it has nothing to send.
 */
export type ChangeStep<R> = (current: R | null, askedAt: AskedAt) => Promise<R> | null;

/** A read pass's note of where the chain stood when the pass began; null while a change was under way. */
export type ReadMark = number | null;

export interface ChangeOptions {
  /** A later change with the same name takes this one's place while it has not been sent. */
  replaceableAs?: string;
  /** The change in the user's words, for the note of changes not sent yet. */
  what?: string;
}

interface QueuedChange<R> {
  step: ChangeStep<R>;
  replaceableAs?: string;
  /** When the user asked for it; a change that replaced another keeps the first asking. */
  askedAt: AskedAt;
  /** Its entry among the page's notes of changes not sent yet. */
  note: string | null;
  /** What every caller of this change is answered. */
  outcome: Promise<R | null>;
  resolve(stored: R | null): void;
  reject(reason: unknown): void;
}

export interface ChangeChainDeps<R> {
  /** The page's copy of the record, taken when a run of changes begins. */
  current(): R | null;
  /** Hands each stored record to the page as soon as it is answered. */
  keep(stored: R): void;
  /** Reads the record as stored, with the read command of that record. */
  read(): Promise<R>;
  /** The record's name in a refusal's words ("the settings"). */
  label: string;
  /** Told of every answer other than a plain success, before its caller hears it. */
  unsettled?(): void;
  /** Where the changes asked but not sent yet are noted, so that a page that goes away leaves word of them. */
  notes?: UnsentNotes;
}

/** Why a change was not sent: the record could not be read again after an answer that left it unknown. */
export function notReadText(label: string, reason: unknown): string {
  return `This change was not sent: ${label} could not be read again after the last change: ${commandErrorText(reason)}`;
}

/**
 * The changes to one record, sent one after another. The page sends whole records (or commands
 * whose effect depends on what it shows), so a change sent before the one ahead of it was answered
 * would carry that one's field as it stood before and undo it. Here each change is built when its
 * turn comes, on the record the previous answer returned.
 *
 * Only a plain success says what is stored. After any other answer (a refusal, or a change that
 * was made but whose record could not be shown) the record is read again before the next change
 * is built on it; while it cannot be read, the changes are refused rather than built on a guess.
 * Each change is sent saying when it was asked, so that the native side bounds its waits from then.
 */
export function createChangeChain<R>({ current, keep, read, label, unsettled, notes }: ChangeChainDeps<R>) {
  const queue: QueuedChange<R>[] = [];
  let running = false;
  // Every send and answer falls inside a run, so a read pass that saw no run under way when it
  // began and sees the same count at its end cannot have raced one.
  let runsBegun = 0;
  // An answer other than a plain success left the record as stored unknown to the page.
  let unknown = false;

  const readAgain = async (): Promise<{ record: R } | { failure: unknown }> => {
    try {
      const record = await read();
      unknown = false;
      keep(record);
      return { record };
    } catch (failure) {
      return { failure };
    }
  };

  const taken = (change: QueuedChange<R>) => {
    if (change.note !== null) notes?.sent(change.note);
  };

  const runAll = async () => {
    running = true;
    runsBegun++;
    let record = current();
    for (;;) {
      if (unknown) {
        const reread = await readAgain();
        if ('record' in reread) {
          record = reread.record;
        } else {
          const change = queue.shift();
          if (!change) break;
          taken(change);
          change.reject(notReadText(label, reread.failure));
          continue;
        }
      }
      const change = queue.shift();
      if (!change) break;
      const sending = change.step(record, change.askedAt);
      taken(change);
      if (sending === null) {
        change.resolve(null);
        continue;
      }
      try {
        record = await sending;
        keep(record);
        change.resolve(record);
      } catch (reason) {
        unknown = true;
        unsettled?.();
        change.reject(reason);
      }
    }
    running = false;
  };

  return {
    /**
     * Queues a change; it resolves with the stored record (null when the step had nothing to send)
     * or rejects with the refusal. Given `replaceableAs`, a queued change of that name not yet
     * sent is replaced by this one, and both callers get this one's outcome: a slider dragged
     * while its save is on its way sends only its latest position.
     */
    run(step: ChangeStep<R>, options: ChangeOptions = {}): Promise<R | null> {
      const { replaceableAs, what = `a change of ${label}` } = options;
      const last = queue.at(-1);
      if (replaceableAs !== undefined && last?.replaceableAs === replaceableAs) {
        last.step = step;
        if (last.note !== null) notes?.replaced(last.note, what);
        return last.outcome;
      }
      let resolve!: QueuedChange<R>['resolve'];
      let reject!: QueuedChange<R>['reject'];
      const outcome = new Promise<R | null>((resolveWith, rejectWith) => {
        resolve = resolveWith;
        reject = rejectWith;
      });
      const note = notes?.queued(what) ?? null;
      queue.push({ step, replaceableAs, askedAt: askedNow(), note, outcome, resolve, reject });
      if (!running) void runAll();
      return outcome;
    },

    markRead(): ReadMark {
      return running ? null : runsBegun;
    },

    /**
     * Whether a read begun at `mark` may replace the page's copy: no change was under way when it
     * began and none was sent or answered since, so it cannot bring back what a change replaced.
     */
    readIsCurrent(mark: ReadMark): boolean {
      return mark === runsBegun;
    },
  };
}

export type ChangeChain<R> = ReturnType<typeof createChangeChain<R>>;

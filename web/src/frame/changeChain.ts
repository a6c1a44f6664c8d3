/**
 * One step of a change to a record: given the record as it now stands (null while the page has
 * none), it sends its command and answers the record as stored afterwards, or answers null when
 * it has nothing to send.
 */
export type ChangeStep<R> = (current: R | null) => Promise<R> | null;

/** A read pass's note of where the chain stood when the pass began; null while a change was under way. */
export type ReadMark = number | null;

interface QueuedChange<R> {
  step: ChangeStep<R>;
  /** A later change with the same name takes this one's place while it has not been sent. */
  replaceableAs?: string;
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
}

/**
 * The changes to one record, sent one after another. The page sends whole records (or commands
 * whose effect depends on what it shows), so a change sent before the one ahead of it was answered
 * would carry that one's field as it stood before and undo it. Here each change is built when its
 * turn comes, on the record the previous answer returned; a refused change leaves the record as it
 * was, so the next one is built without it.
 */
export function createChangeChain<R>({ current, keep }: ChangeChainDeps<R>) {
  const queue: QueuedChange<R>[] = [];
  let running = false;
  // Every send and answer falls inside a run, so a read pass that saw no run under way when it
  // began and sees the same count at its end cannot have raced one.
  let runsBegun = 0;

  const runAll = async () => {
    running = true;
    runsBegun++;
    let record = current();
    while (queue.length > 0) {
      const change = queue.shift()!;
      const sending = change.step(record);
      if (sending === null) {
        change.resolve(null);
        continue;
      }
      try {
        record = await sending;
        keep(record);
        change.resolve(record);
      } catch (reason) {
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
    run(step: ChangeStep<R>, replaceableAs?: string): Promise<R | null> {
      const last = queue.at(-1);
      if (replaceableAs !== undefined && last?.replaceableAs === replaceableAs) {
        last.step = step;
        return last.outcome;
      }
      let resolve!: QueuedChange<R>['resolve'];
      let reject!: QueuedChange<R>['reject'];
      const outcome = new Promise<R | null>((resolveWith, rejectWith) => {
        resolve = resolveWith;
        reject = rejectWith;
      });
      queue.push({ step, replaceableAs, outcome, resolve, reject });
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

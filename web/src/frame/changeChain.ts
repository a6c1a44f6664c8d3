/**
 * One step of a change to a record: given the record as it now stands (null while the page has
 * none), it sends its command and answers the record as stored afterwards, or answers null when
 * it has nothing to send.
 */
export type ChangeStep<R> = (current: R | null) => Promise<R> | null;

/** A read pass's note of where the chain stood when the pass began; null while a change was under way. */
export type ReadMark = number | null;

interface Waiter<R> {
  resolve(stored: R | null): void;
  reject(reason: unknown): void;
}

interface QueuedChange<R> {
  step: ChangeStep<R>;
  /** A later change with the same name takes this one's place while it has not been sent. */
  replaceableAs?: string;
  waiters: Waiter<R>[];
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
  // Moves at every send and every answer, so a read pass can tell that it may have raced one.
  let moves = 0;

  const settle = (waiters: Waiter<R>[], outcome: { stored: R | null } | { reason: unknown }) => {
    for (const waiter of waiters) {
      if ('stored' in outcome) waiter.resolve(outcome.stored);
      else waiter.reject(outcome.reason);
    }
  };

  const runAll = async () => {
    running = true;
    moves++;
    let record = current();
    while (queue.length > 0) {
      const { step, waiters } = queue.shift()!;
      const sending = step(record);
      if (sending === null) {
        settle(waiters, { stored: null });
        continue;
      }
      moves++;
      try {
        record = await sending;
        moves++;
        keep(record);
        settle(waiters, { stored: record });
      } catch (reason) {
        moves++;
        settle(waiters, { reason });
      }
    }
    running = false;
    moves++;
  };

  return {
    /**
     * Queues a change; it resolves with the stored record (null when the step had nothing to send)
     * or rejects with the refusal. Given `replaceableAs`, a queued change of that name not yet
     * sent is replaced by this one, and both callers get this one's outcome: a slider dragged
     * while its save is on its way sends only its latest position.
     */
    run(step: ChangeStep<R>, replaceableAs?: string): Promise<R | null> {
      return new Promise((resolve, reject) => {
        const waiter = { resolve, reject };
        const last = queue.at(-1);
        if (replaceableAs !== undefined && last?.replaceableAs === replaceableAs) {
          last.step = step;
          last.waiters.push(waiter);
          return;
        }
        queue.push({ step, replaceableAs, waiters: [waiter] });
        if (!running) void runAll();
      });
    },

    markRead(): ReadMark {
      return running ? null : moves;
    },

    /**
     * Whether a read begun at `mark` may replace the page's copy: no change was under way when it
     * began and none was sent or answered since, so it cannot bring back what a change replaced.
     */
    readIsCurrent(mark: ReadMark): boolean {
      return mark !== null && mark === moves && !running;
    },
  };
}

export type ChangeChain<R> = ReturnType<typeof createChangeChain<R>>;

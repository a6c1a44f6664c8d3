const requested = new Set<string>();
const left = new Set<string>();
const waiting = new Map<string, Array<() => void>>();

/**
 * Leaves a performance mark named `name` once per document, in the first task after the frame
 * that shows what was just rendered. The desktop benchmark reads these marks to time start-up.
 */
export function markFirstPaint(name: string): void {
  if (requested.has(name)) return;
  requested.add(name);
  requestAnimationFrame(() =>
    setTimeout(() => {
      performance.mark(name);
      left.add(name);
      const callbacks = waiting.get(name) ?? [];
      waiting.delete(name);
      for (const callback of callbacks) callback();
    }, 0),
  );
}

/** Calls `callback` once the mark `name` has been left; at once when it already has been. */
export function afterFirstPaint(name: string, callback: () => void): void {
  if (left.has(name)) {
    callback();
    return;
  }
  waiting.set(name, [...(waiting.get(name) ?? []), callback]);
}

export const FIRST_THREAD_CARD_MARK = 'torlu-first-thread-card';

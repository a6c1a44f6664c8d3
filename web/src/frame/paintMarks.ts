const marked = new Set<string>();

/**
 * Leaves a performance mark named `name` once per document, in the first task after the frame
 * that shows what was just rendered. The desktop benchmark reads these marks to time start-up.
 */
export function markFirstPaint(name: string): void {
  if (marked.has(name)) return;
  marked.add(name);
  requestAnimationFrame(() => setTimeout(() => performance.mark(name), 0));
}

export const FIRST_THREAD_CARD_MARK = 'torlu-first-thread-card';

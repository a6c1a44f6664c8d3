import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { afterFirstPaint, markFirstPaint } from './paintMarks';

describe('waiting for a first paint mark', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('calls back once the mark is left, and at once for a later caller', () => {
    const early = vi.fn();
    afterFirstPaint('test-first-card', early);
    markFirstPaint('test-first-card');
    expect(early).not.toHaveBeenCalled();
    vi.advanceTimersByTime(100);
    expect(early).toHaveBeenCalledOnce();

    const late = vi.fn();
    afterFirstPaint('test-first-card', late);
    expect(late).toHaveBeenCalledOnce();

    markFirstPaint('test-first-card');
    vi.advanceTimersByTime(100);
    expect(early).toHaveBeenCalledOnce();
  });

  it('does not call back for another mark', () => {
    const other = vi.fn();
    afterFirstPaint('test-other', other);
    markFirstPaint('test-first-view');
    vi.advanceTimersByTime(100);
    expect(other).not.toHaveBeenCalled();
  });
});

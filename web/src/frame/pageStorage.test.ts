import { describe, expect, it } from 'vitest';
import { memoryStorage } from '../testing/memoryStorage';
import { readTourRuns, TOUR_RUNS_KEY } from './pageStorage';

describe('tour run count', () => {
  it.each([
    [undefined, 0],
    ['1', 1],
    ['2', 2],
    ['abc', 0],
    ['Infinity', 0],
  ])('stored %j reads as %i', (stored, expected) => {
    const storage = memoryStorage(stored === undefined ? {} : { [TOUR_RUNS_KEY]: stored });
    expect(readTourRuns(storage)).toBe(expected);
  });

  it('reads 0 and writes nothing when storage is unavailable', () => {
    const storage = memoryStorage({}, true);
    expect(readTourRuns(storage)).toBe(0);
    expect(storage.write(TOUR_RUNS_KEY, '1')).toBe(false);
    expect(storage.read(TOUR_RUNS_KEY)).toEqual({ ok: false });
  });
});

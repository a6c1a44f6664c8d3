import { describe, expect, it } from 'vitest';
import type { TimelineSnapshot } from '../../records/types';
import { blockLeftPct, nearestIndex, pointerPct, rangeLabel, shownIndex } from './timelineMath';

describe('timeline math', () => {
  it.each([
    [{ posPct: 8, blockWidthPct: 9.5 }, 3.25],
    [{ posPct: 3, blockWidthPct: 9.5 }, 2],
    [{ posPct: 50, blockWidthPct: 10 }, 45],
  ])('block %o starts at %d per cent', (snapshot, left) => {
    expect(blockLeftPct(snapshot)).toBe(left);
  });

  it('picks the nearest centre, the earlier one on a tie', () => {
    const list = [{ posPct: 20 }, { posPct: 40 }, { posPct: 80 }];
    expect([0, 29, 30, 31, 60, 61, 100].map((pct) => nearestIndex(list, pct))).toEqual([0, 0, 0, 1, 1, 2, 2]);
  });

  it('clamps the pointer to the box', () => {
    expect([pointerPct(50, 100, 200), pointerPct(200, 100, 200), pointerPct(900, 100, 200)]).toEqual([0, 50, 100]);
  });

  it('clamps the selection to the list', () => {
    expect([shownIndex(7, 3), shownIndex(1, 3), shownIndex(4, 0)]).toEqual([2, 1, 0]);
  });

  it.each([
    [[], 'Today'],
    [[{ prevTimeLabel: '', timeLabel: '9:00 AM' }, { prevTimeLabel: '9:00 AM', timeLabel: '11:00 AM' }], '9:00 AM — 11:00 AM'],
    [[{ prevTimeLabel: '8:00 AM', timeLabel: '9:00 AM' }], '8:00 AM — 9:00 AM'],
  ])('range of %o reads %s', (snapshots, label) => {
    expect(rangeLabel(snapshots as TimelineSnapshot[])).toBe(label);
  });
});

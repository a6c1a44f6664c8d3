import type { TimelineSnapshot } from '../../records/types';

export function shownIndex(selected: number, count: number): number {
  return Math.min(selected, Math.max(0, count - 1));
}

export function rangeLabel(snapshots: TimelineSnapshot[]): string {
  if (snapshots.length === 0) return 'Today';
  const first = snapshots[0];
  const start = first.prevTimeLabel === '' ? first.timeLabel : first.prevTimeLabel;
  return `${start} — ${snapshots[snapshots.length - 1].timeLabel}`;
}

/** Blocks near the left end would otherwise hang over the scrubber's edge. */
export function blockLeftPct(snapshot: Pick<TimelineSnapshot, 'posPct' | 'blockWidthPct'>): number {
  return Math.max(2, snapshot.posPct - snapshot.blockWidthPct / 2);
}

/** Index of the snapshot nearest to a position in per cent; on a tie the earlier one wins. */
export function nearestIndex(snapshots: Pick<TimelineSnapshot, 'posPct'>[], pct: number): number {
  let best = 0;
  snapshots.forEach((snapshot, index) => {
    if (Math.abs(snapshot.posPct - pct) < Math.abs(snapshots[best].posPct - pct)) best = index;
  });
  return best;
}

/** Pointer position over the box as per cent of its width, clamped to the box. */
export function pointerPct(x: number, left: number, width: number): number {
  if (width <= 0) return 0;
  return Math.min(1, Math.max(0, (x - left) / width)) * 100;
}

import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { TimelineSnapshot } from '../records/types';
import { SessionTimelineView, type SessionTimelineViewProps } from './SessionTimelineView';

afterEach(cleanup);

function snapshot(n: number, overrides: Partial<TimelineSnapshot> = {}): TimelineSnapshot {
  return {
    snapshotId: `snap_${n}`,
    snapshotNumber: n,
    timeLabel: `${n}:00 PM`,
    tsUtc: n * 3600,
    posPct: n * 10,
    blockWidthPct: 8,
    threadId: `thr_${n}`,
    threadTitle: `Thread ${n}`,
    isCheckpoint: n % 2 === 1,
    windows: [`Window ${n}`],
    chromeTabs: [],
    modifiedFiles: [`file${n}.ts`],
    uris: [`C:\\work\\file${n}.ts`],
    deltas: [`Change ${n}`],
    prevTimeLabel: `${n - 1}:00 PM`,
    ...overrides,
  };
}

const list = (n: number) => Array.from({ length: n }, (_, i) => snapshot(i + 1));

function renderTimeline(snapshots: TimelineSnapshot[]) {
  const props: SessionTimelineViewProps = {
    snapshots,
    onBackToFocus: vi.fn(),
    onRestoreMoment: vi.fn(async () => {}),
    restoredMessage: null,
  };
  const view = render(<SessionTimelineView {...props} />);
  return { props, ...view };
}

const slider = () => screen.getByRole('slider', { name: 'Session Timeline Scrubber' });
const label = () => screen.getByTestId('playhead-label').textContent;

describe('SessionTimelineView', () => {
  it('starts on the last snapshot and shows what was open then', () => {
    const { props } = renderTimeline(list(4));
    expect(slider().getAttribute('aria-valuenow')).toBe('4');
    expect(slider().getAttribute('aria-valuemax')).toBe('4');
    expect(label()).toBe('4:00 PM · 4 of 4');
    expect(screen.getByTestId('timeline-range').textContent).toBe('0:00 PM — 4:00 PM');
    expect(screen.getByTestId('timeline-count').textContent).toBe('4 Saved Checkpoints');
    expect(screen.getByText('Open at 4:00 PM')).toBeTruthy();
    expect(screen.getByText('What Changed Since 3:00 PM')).toBeTruthy();
    expect(screen.getByText('No web tabs recorded in this interval')).toBeTruthy();
    expect(screen.getAllByTestId('checkpoint-dot')).toHaveLength(2);
    expect(screen.getAllByTestId('timeline-block')[0].title).toBe('1:00 PM — Thread 1');
    fireEvent.click(screen.getByText('Restore This Moment →'));
    expect(props.onRestoreMoment).toHaveBeenCalledWith('thr_4', 'snap_4', ['C:\\work\\file4.ts']);
    fireEvent.click(screen.getByText('Back to Focus'));
    expect(props.onBackToFocus).toHaveBeenCalled();
  });

  it('moves with the arrow keys and stops at both ends', () => {
    renderTimeline(list(3));
    fireEvent.keyDown(slider(), { key: 'ArrowRight' });
    expect(label()).toBe('3:00 PM · 3 of 3');
    for (let i = 0; i < 3; i++) fireEvent.keyDown(slider(), { key: 'ArrowLeft' });
    expect(label()).toBe('1:00 PM · 1 of 3');
    fireEvent.keyDown(screen.getAllByTestId('timeline-block')[0], { key: 'ArrowLeft' });
    fireEvent.keyDown(slider(), { key: 'Home' });
    expect(label()).toBe('1:00 PM · 1 of 3');
  });

  it('selects a block when it is activated', () => {
    renderTimeline(list(3));
    fireEvent.click(screen.getAllByTestId('timeline-block')[1]);
    expect(label()).toBe('2:00 PM · 2 of 3');
    expect(screen.getAllByTestId('timeline-block')[1].getAttribute('aria-pressed')).toBe('true');
  });

  it('picks the nearest snapshot under the pointer and follows a drag', () => {
    renderTimeline(list(4));
    const box = slider();
    box.getBoundingClientRect = () => ({ left: 0, width: 100, top: 0, height: 72, right: 100, bottom: 72, x: 0, y: 0, toJSON() {} });
    fireEvent.pointerDown(box, { clientX: 0, pointerId: 1 });
    expect(label()).toContain('1 of 4');
    fireEvent.pointerMove(box, { clientX: 25, pointerId: 1 });
    expect(label()).toContain('2 of 4');
    fireEvent.pointerMove(box, { clientX: 500, pointerId: 1 });
    expect(label()).toContain('4 of 4');
    fireEvent.pointerUp(box, { clientX: 500, pointerId: 1 });
    fireEvent.pointerMove(box, { clientX: 0, pointerId: 1 });
    expect(label()).toContain('4 of 4');
  });

  it('keeps the selected position when a refresh shortens the list, and arrows back from there', () => {
    const { rerender, props } = renderTimeline(list(8));
    rerender(<SessionTimelineView {...props} snapshots={list(3)} />);
    expect(label()).toBe('3:00 PM · 3 of 3');
    fireEvent.keyDown(slider(), { key: 'ArrowLeft' });
    expect(label()).toBe('2:00 PM · 2 of 3');
  });

  it('shows the empty state and then the first snapshot once snapshots arrive', () => {
    const { rerender, props } = renderTimeline([]);
    expect(screen.getByText('No session history recorded yet today.')).toBeTruthy();
    expect(screen.getByTestId('timeline-range').textContent).toBe('Today');
    expect(screen.getByTestId('timeline-count').textContent).toBe('0 Saved Checkpoints');
    expect(screen.queryByRole('slider')).toBeNull();
    expect(screen.queryByText('Restore This Moment →')).toBeNull();
    rerender(<SessionTimelineView {...props} snapshots={list(2)} />);
    expect(label()).toBe('1:00 PM · 1 of 2');
  });

  it('offers the restore with placeholder rows for an empty snapshot', () => {
    const empty = snapshot(1, { windows: [], chromeTabs: [], modifiedFiles: [], uris: [], deltas: [], prevTimeLabel: '' });
    const { props } = renderTimeline([empty]);
    expect(screen.getByTestId('timeline-range').textContent).toBe('1:00 PM — 1:00 PM');
    expect(screen.getByText('No desktop windows recorded in this interval')).toBeTruthy();
    expect(screen.getByText('No file edits in this interval')).toBeTruthy();
    expect(label()).toBe('1:00 PM · 1 of 1');
    fireEvent.click(screen.getByText('Restore This Moment →'));
    expect(props.onRestoreMoment).toHaveBeenCalledWith('thr_1', 'snap_1', []);
  });
});

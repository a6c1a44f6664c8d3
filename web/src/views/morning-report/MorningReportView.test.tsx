import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { DailyBrief, RecapItem, WorkThread } from '../../records/types';
import { MorningReportView, type MorningReportViewProps } from '../MorningReportView';
import { restoreLabel, shortLocationLabel } from './morningLabels';

afterEach(cleanup);

const recap = (n: number, extra: Partial<RecapItem> = {}): RecapItem => ({
  threadId: `r${n}`,
  title: `Recap ${n}`,
  whereLeftOff: `Left off ${n}`,
  goalReminder: `Goal ${n}`,
  timeLabel: 'Yesterday',
  primaryUri: `https://site${n}.example.com/page`,
  itemCount: 1,
  ...extra,
});

const queued = (n: number, windowCount = 2) =>
  ({ threadId: `q${n}`, title: `Priority ${n}`, summary: `Summary ${n}`, updatedAt: 1_700_000_000, windowCount }) as WorkThread;

const brief = (recapItems: RecapItem[], priorityQueue: WorkThread[]) =>
  ({ dateIso: '2026-12-14', dateLabel: '2026-12-14', recapItems, priorityQueue }) as DailyBrief;

function renderView(overrides: Partial<MorningReportViewProps> = {}) {
  const props: MorningReportViewProps = {
    brief: brief([recap(1)], [queued(1)]),
    morningReportEnabled: true,
    onToggleMorningReport: vi.fn(async () => {}),
    onRestoreWorkspace: vi.fn(async () => {}),
    onOpenUri: vi.fn(async () => {}),
    onInspectThread: vi.fn(async () => {}),
    onSnoozeThread: vi.fn(async () => {}),
    onMarkDone: vi.fn(async () => {}),
    onStartMorningSession: vi.fn(async () => {}),
    ...overrides,
  };
  const view = render(<MorningReportView {...props} />);
  return { props, view };
}

const startButton = () => screen.queryByRole('button', { name: /Start My Morning|Opening\.\.\./ });

describe('labels', () => {
  it.each([
    ['https://www.example.com:8443/a/b?c=1', 'www.example.com'],
    ['http://docs.example.org', 'docs.example.org'],
    ['https://', 'https://'],
    ['C:\\Users\\demo\\report.docx', 'report.docx'],
    ['/home/demo/notes/todo.md', 'todo.md'],
    ['C:\\Users\\demo\\Projects\\', 'C:\\Users\\demo\\Projects\\'],
    ['/home/demo/', '/home/demo/'],
  ])('%s is labelled %s', (uri, label) => expect(shortLocationLabel(uri)).toBe(label));

  it.each([
    [0, 'Restore 0 Items'],
    [1, 'Restore 1 Item'],
    [2, 'Restore 2 Items'],
  ])('%i windows read %s', (count, label) => expect(restoreLabel(count)).toBe(label));
});

describe('morning report view', () => {
  it('shows only the loading card before the first brief', () => {
    renderView({ brief: null });
    expect(screen.getByText('Preparing your Morning Report...')).toBeTruthy();
    expect(screen.queryByRole('switch')).toBeNull();
    expect(screen.queryByText('Your 30-second catch-up')).toBeNull();
  });

  it('shows the header with the date and the switch state', () => {
    renderView();
    expect(screen.getByText('Morning Brief · 2026-12-14')).toBeTruthy();
    expect(screen.getByRole('switch').getAttribute('aria-checked')).toBe('true');
    expect(screen.getByText('Shown daily at startup')).toBeTruthy();
  });

  it.each([true, false])('the header card with the preference %s asks for the opposite', (enabled) => {
    const { props } = renderView({ morningReportEnabled: enabled });
    fireEvent.click(screen.getByRole('switch'));
    expect(props.onToggleMorningReport).toHaveBeenCalledWith(!enabled);
  });

  it('hides the recap when the preference is off but keeps the priorities', () => {
    renderView({ morningReportEnabled: false });
    expect(screen.getByText('Off')).toBeTruthy();
    expect(screen.queryByText('Where You Left Off')).toBeNull();
    expect(startButton()).toBeNull();
    expect(screen.getByText('Open Priorities (1)')).toBeTruthy();
  });

  it('shows recap rows without Start My Morning when the queue is empty', () => {
    renderView({ brief: brief([recap(1), recap(2)], []) });
    expect(screen.getAllByTestId('recap-row')).toHaveLength(2);
    expect(startButton()).toBeNull();
    expect(screen.getByText('Open Priorities (0)')).toBeTruthy();
    expect(screen.getByText('Nothing overdue right now.')).toBeTruthy();
  });

  it('shows at most three recap rows', () => {
    renderView({ brief: brief([1, 2, 3, 4, 5].map((n) => recap(n)), [queued(1)]) });
    expect(screen.getAllByTestId('recap-row').map((row) => row.querySelector('p')?.textContent)).toEqual([
      'Recap 1 · Yesterday',
      'Recap 2 · Yesterday',
      'Recap 3 · Yesterday',
    ]);
  });

  it('leaves out the goal line and the location button when they are empty', () => {
    const { props } = renderView({ brief: brief([recap(1, { goalReminder: '', primaryUri: '' }), recap(2)], [queued(1)]) });
    const [bare, full] = screen.getAllByTestId('recap-row');
    expect(bare.querySelector('[data-testid="recap-goal"]')).toBeNull();
    expect(Array.from(bare.querySelectorAll('button')).map((b) => b.textContent)).toEqual(['Open']);
    expect(full.querySelector('[data-testid="recap-goal"]')?.textContent).toBe('Goal 2');
    const buttons = full.querySelectorAll('button');
    fireEvent.click(buttons[0]);
    expect(buttons[0].textContent).toBe('site2.example.com');
    expect(props.onOpenUri).toHaveBeenCalledWith('https://site2.example.com/page');
    fireEvent.click(buttons[1]);
    expect(props.onRestoreWorkspace).toHaveBeenCalledWith('r2');
  });

  it('disables Start My Morning while it runs, and frees it when it fails', async () => {
    let finish!: (ok: boolean) => void;
    const onStartMorningSession = vi.fn(
      () => new Promise<void>((resolve, reject) => (finish = (ok) => (ok ? resolve() : reject('failed')))),
    );
    renderView({ onStartMorningSession });
    fireEvent.click(startButton()!);
    expect(startButton()!.textContent).toBe('Opening...');
    expect((startButton() as HTMLButtonElement).disabled).toBe(true);
    finish(false);
    await vi.waitFor(() => expect(startButton()!.textContent).toBe('Start My Morning'));
    expect((startButton() as HTMLButtonElement).disabled).toBe(false);
    expect(onStartMorningSession).toHaveBeenCalledTimes(1);
  });

  it('runs the priority actions for each card', () => {
    const { props } = renderView({ brief: brief([], [queued(1, 1), queued(2, 0)]) });
    expect(screen.getAllByTestId('priority-card')).toHaveLength(2);
    fireEvent.click(screen.getByText('Priority 2'));
    expect(props.onInspectThread).toHaveBeenCalledWith('q2');
    fireEvent.click(screen.getAllByRole('button', { name: 'Tomorrow' })[0]);
    expect(props.onSnoozeThread).toHaveBeenCalledWith('q1', 16);
    fireEvent.click(screen.getAllByRole('button', { name: 'Done' })[1]);
    expect(props.onMarkDone).toHaveBeenCalledWith('q2');
    fireEvent.click(screen.getByRole('button', { name: 'Restore 1 Item' }));
    expect(props.onRestoreWorkspace).toHaveBeenCalledWith('q1');
    expect(screen.getByRole('button', { name: 'Restore 0 Items' })).toBeTruthy();
  });

  it('stays quiet when an action fails', async () => {
    renderView({ onSnoozeThread: vi.fn(() => Promise.reject('database is locked')) });
    fireEvent.click(screen.getByRole('button', { name: 'Tomorrow' }));
    await Promise.resolve();
    expect(screen.getByText('Priority 1')).toBeTruthy();
  });
});

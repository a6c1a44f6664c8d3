import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AskAnswer, WorkThread } from '../records/types';
import { FocusCanvas, type FocusCanvasProps } from './FocusCanvas';

const client = vi.hoisted(() => ({ askTorlu: vi.fn() }));
vi.mock('../client/pageClient', () => ({ commandClient: client }));

afterEach(cleanup);
beforeEach(() => client.askTorlu.mockReset());

const NOW = Math.floor(Date.now() / 1000);

function thread(n: number, overrides: Partial<WorkThread> = {}): WorkThread {
  return {
    threadId: `t${n}`,
    title: `Thread ${n}`,
    category: 'local_files',
    status: 'open',
    rootGoal: '',
    driftNotes: '',
    summary: `Summary ${n}`,
    effortScore: 0,
    stakesScore: 0,
    priority: 50,
    stakesBadge: 'Active Project',
    isHighStakes: false,
    windowCount: 2,
    locationUris: [],
    chips: [],
    reasonPills: [],
    snoozedUntil: 0,
    updatedAt: NOW - 600,
    ...overrides,
  };
}

const answer = (overrides: Partial<AskAnswer> = {}): AskAnswer => ({
  headline: 'You left off on "Thread 1"',
  body: 'Editing the draft.',
  goalReminder: 'Ship it',
  matchedThreadId: 't1',
  matchedThreadTitle: 'Thread 1',
  directLinks: [{ label: 'draft.docx', uri: 'C:\\docs\\draft.docx', kind: 'file' }],
  hasExactMatch: true,
  source: 'orvane_cloud_ai',
  aiBackend: null,
  ...overrides,
});

function renderCanvas(overrides: Partial<FocusCanvasProps> = {}) {
  const props: FocusCanvasProps = {
    threads: [],
    machineName: 'DESK-1',
    resumingId: null,
    onInspectThread: vi.fn(async () => {}),
    onResumeThread: vi.fn(async () => {}),
    onOpenUri: vi.fn(async () => {}),
    onSnoozeThread: vi.fn(async () => {}),
    onMarkDone: vi.fn(async () => {}),
    onOpenTimeline: vi.fn(),
    ...overrides,
  };
  const view = render(<FocusCanvas {...props} />);
  return { props, ...view };
}

const counts = () => ({
  hero: screen.queryAllByTestId('hero-card').length,
  side: screen.queryAllByTestId('side-card').length,
  earlier: screen.queryAllByTestId('earlier-card').length,
  caughtUp: screen.queryAllByText('All caught up').length,
  quiet: screen.queryAllByText('TORLU is watching quietly').length,
});

describe('thread cards', () => {
  it.each([
    [0, { hero: 0, side: 0, earlier: 0, caughtUp: 0, quiet: 1 }],
    [1, { hero: 1, side: 0, earlier: 0, caughtUp: 1, quiet: 0 }],
    [3, { hero: 1, side: 2, earlier: 0, caughtUp: 0, quiet: 0 }],
    [4, { hero: 1, side: 2, earlier: 1, caughtUp: 0, quiet: 0 }],
    [9, { hero: 1, side: 2, earlier: 3, caughtUp: 0, quiet: 0 }],
  ])('%i distinct threads fill the canvas as %o', (n, expected) => {
    renderCanvas({ threads: Array.from({ length: n }, (_, i) => thread(i + 1)) });
    expect(counts()).toEqual(expected);
  });

  it('shows one card for threads that share a title key, the first of them', () => {
    renderCanvas({ threads: [thread(1, { title: 'Budget - Q3' }), thread(2, { title: 'budget - summary' })] });
    expect(screen.getByTestId('hero-card').textContent).toContain('Budget - Q3');
    expect(counts().side).toBe(0);
  });

  it('labels the hero badge and lists its first three locations', () => {
    const uris = ['https://example.com/', 'C:\\a\\b.txt', 'C:\\a\\c.txt', 'C:\\a\\d.txt', 'C:\\a\\e.txt'];
    renderCanvas({ threads: [thread(1, { locationUris: uris, isHighStakes: true, rootGoal: 'Finish' })] });
    const hero = screen.getByTestId('hero-card');
    expect(hero.textContent).toContain('Top Priority');
    expect(hero.textContent).toContain('Jump Straight Back In (5 saved)');
    expect(hero.textContent).toContain('Goal: Finish');
    expect(screen.getAllByTestId('hero-location').map((row) => row.textContent)).toEqual([
      'example.comOpen',
      'b.txtOpen',
      'c.txtOpen',
    ]);
  });

  it.each([
    [{ isHighStakes: false, stakesBadge: 'Snoozed' }, 'Snoozed'],
    [{ isHighStakes: false, stakesBadge: '' }, 'Active Workspace'],
  ])('hero badge for %o reads %s', (overrides, badge) => {
    renderCanvas({ threads: [thread(1, overrides)] });
    expect(screen.getByTestId('hero-card').textContent).toContain(badge);
    expect(screen.getByTestId('hero-card').textContent).not.toContain('Jump Straight Back In');
  });

  it('calls the handlers with the thread id and 2 hours for Later', () => {
    const { props } = renderCanvas({ threads: [thread(1), thread(2, { windowCount: 1 })] });
    const hero = within(screen.getByTestId('hero-card'));
    fireEvent.click(hero.getByText('Later'));
    fireEvent.click(hero.getByText('Done'));
    fireEvent.click(hero.getByText('Resume Workspace'));
    fireEvent.click(hero.getByText('Inspect'));
    const side = within(screen.getByTestId('side-card'));
    expect(side.getByText('1 item')).toBeTruthy();
    fireEvent.click(side.getByText('Resume →'));
    fireEvent.click(side.getByTitle('Mark finished'));
    expect(props.onSnoozeThread).toHaveBeenCalledWith('t1', 2);
    expect(props.onMarkDone).toHaveBeenNthCalledWith(1, 't1');
    expect(props.onMarkDone).toHaveBeenNthCalledWith(2, 't2');
    expect(props.onResumeThread).toHaveBeenNthCalledWith(1, 't1');
    expect(props.onResumeThread).toHaveBeenNthCalledWith(2, 't2');
    expect(props.onInspectThread).toHaveBeenCalledWith('t1');
  });

  it('shows the hero busy only while its own workspace reopens', () => {
    const { rerender, props } = renderCanvas({ threads: [thread(1), thread(2)], resumingId: 't2' });
    expect(screen.getByText('Resume Workspace')).toBeTruthy();
    rerender(<FocusCanvas {...props} resumingId="t1" />);
    expect((screen.getByText('Reopening...').closest('button') as HTMLButtonElement).disabled).toBe(true);
  });
});

describe('asking', () => {
  const input = () => screen.getByLabelText('Ask TORLU') as HTMLInputElement;
  const submit = () => fireEvent.submit(input().closest('form')!);

  it('ignores a question of blanks', () => {
    renderCanvas();
    fireEvent.change(input(), { target: { value: '   ' } });
    submit();
    expect(client.askTorlu).not.toHaveBeenCalled();
  });

  it('sends the question trimmed, shows busy, then the answer card', async () => {
    let resolve!: (a: AskAnswer) => void;
    client.askTorlu.mockReturnValue(new Promise<AskAnswer>((r) => (resolve = r)));
    const { props } = renderCanvas();
    fireEvent.change(input(), { target: { value: '  where was the report?  ' } });
    submit();
    expect(client.askTorlu).toHaveBeenCalledWith('where was the report?');
    expect(input().value).toBe('where was the report?');
    const button = screen.getByText('Searching...').closest('button') as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    await act(async () => resolve(answer()));
    expect(screen.getByText('Ask')).toBeTruthy();

    const card = within(screen.getByTestId('answer-card'));
    expect(card.getByTestId('answer-source').textContent).toBe('Orvane Cloud AI');
    expect(card.getByText('Goal reminder: Ship it')).toBeTruthy();
    fireEvent.click(card.getByText('Open Right Where I Left Off'));
    fireEvent.click(card.getByText('Inspect Details'));
    fireEvent.click(card.getByText('draft.docx'));
    expect(props.onResumeThread).toHaveBeenCalledWith('t1');
    expect(props.onInspectThread).toHaveBeenCalledWith('t1');
    expect(props.onOpenUri).toHaveBeenCalledWith('C:\\docs\\draft.docx');

    fireEvent.click(screen.getByLabelText('Dismiss answer'));
    expect(screen.queryByTestId('answer-card')).toBeNull();
    expect(input().value).toBe('where was the report?');
  });

  it('shows a bare answer without thread buttons, goal pill or links', async () => {
    client.askTorlu.mockResolvedValue(
      answer({ matchedThreadId: null, goalReminder: '', directLinks: [], source: 'local_recall' }),
    );
    renderCanvas();
    await act(async () => fireEvent.click(screen.getByText('Where did I leave off?')));
    expect(client.askTorlu).toHaveBeenCalledWith('Where did I leave off?');
    expect(input().value).toBe('Where did I leave off?');
    const card = screen.getByTestId('answer-card');
    expect(within(card).getByTestId('answer-source').textContent).toBe('Local Recall');
    expect(card.textContent).not.toContain('Goal reminder');
    expect(card.querySelectorAll('button')).toHaveLength(1);
  });

  it('keeps the last answer when a question fails, and clearing drops both', async () => {
    client.askTorlu.mockResolvedValueOnce(answer()).mockRejectedValueOnce('offline');
    renderCanvas();
    await act(async () => fireEvent.click(screen.getByText('Reopen recent tabs')));
    await act(async () => fireEvent.click(screen.getByText('Find latest files')));
    expect(screen.getByTestId('answer-card')).toBeTruthy();
    expect(screen.getByText('Ask')).toBeTruthy();
    fireEvent.click(screen.getByLabelText('Clear question'));
    expect(input().value).toBe('');
    expect(screen.queryByTestId('answer-card')).toBeNull();
    expect(screen.queryByLabelText('Clear question')).toBeNull();
  });

  it('opens the timeline from Rewind Today and from the earlier workspaces', () => {
    const { props } = renderCanvas({ threads: Array.from({ length: 4 }, (_, i) => thread(i + 1)) });
    fireEvent.click(screen.getByText('Rewind Today'));
    fireEvent.click(screen.getByText('Open full timeline →'));
    expect(props.onOpenTimeline).toHaveBeenCalledTimes(2);
    expect(client.askTorlu).not.toHaveBeenCalled();
  });
});

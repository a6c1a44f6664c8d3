import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ThreadChip, WorkThread } from '../../records/types';
import { SpotlightRecall, type SpotlightRecallProps } from '../SpotlightRecall';
import { spotlightBadge } from './spotlightItems';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function thread(n: number, extra: Partial<WorkThread> = {}): WorkThread {
  return {
    threadId: `t${n}`,
    title: `Thread ${n}`,
    summary: `Summary ${n}`,
    category: 'other',
    isHighStakes: false,
    chips: [] as ThreadChip[],
    ...extra,
  } as WorkThread;
}

function renderSpotlight(overrides: Partial<SpotlightRecallProps> = {}) {
  const props: SpotlightRecallProps = {
    open: true,
    threads: [],
    collectorState: 'live',
    onClose: vi.fn(),
    onSelectThread: vi.fn(),
    onOpenTimeline: vi.fn(),
    onOpenBrief: vi.fn(),
    onToggleShield: vi.fn(),
    ...overrides,
  };
  const view = render(<SpotlightRecall {...props} />);
  return { props, view };
}

const dialog = () => screen.getByRole('dialog', { name: 'TORLU Spotlight Recall' });
const input = () => screen.getByPlaceholderText('Search recent work, open tabs, files, or quick actions...');
const titles = () => Array.from(dialog().querySelectorAll('button .font-semibold')).map((el) => el.textContent);
const highlighted = () => dialog().querySelector('[data-highlighted="true"] .font-semibold')?.textContent;
const type = (text: string) => fireEvent.change(input(), { target: { value: text } });
const key = (name: string) => fireEvent.keyDown(input(), { key: name });

const ACTIONS = ['Open Daily Recovery Brief', "Rewind Today's Session", 'Enable Private Shield'];

describe('spotlight badge', () => {
  it.each([
    [{ isHighStakes: true, category: 'browser_tabs' }, 'High Priority'],
    [{ isHighStakes: false, category: 'browser_tabs' }, 'Browser'],
    [{ isHighStakes: false, category: 'local_files' }, 'Files'],
    [{ isHighStakes: false, category: 'engineering' }, 'Project'],
    [{ isHighStakes: false, category: 'other' }, 'Recent'],
  ])('%o reads %s', (t, badge) => expect(spotlightBadge(t)).toBe(badge));
});

describe('spotlight recall', () => {
  it('renders nothing while closed', () => {
    renderSpotlight({ open: false });
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it.each([
    [0, ACTIONS],
    [3, ['Thread 1', 'Thread 2', 'Thread 3', ...ACTIONS]],
    [7, ['Thread 1', 'Thread 2', 'Thread 3', 'Thread 4', 'Thread 5', 'Thread 6']],
  ])('with %i threads and no query lists the first six items', (count, expected) => {
    renderSpotlight({ threads: Array.from({ length: count }, (_, i) => thread(i + 1)) });
    expect(titles()).toEqual(expected);
  });

  it('shows chip labels joined, else the summary, as subtitle', () => {
    renderSpotlight({
      threads: [thread(1, { chips: [{ label: 'a.docx', kind: 'file' }, { label: 'b.com', kind: 'tab' }] }), thread(2)],
    });
    expect(screen.getByText('a.docx · b.com')).toBeTruthy();
    expect(screen.getByText('Summary 2')).toBeTruthy();
  });

  it.each([
    ['privacy', ['Enable Private Shield']],
    ['  VIEW ', ['Open Daily Recovery Brief']],
    ['high priority', ['Thread 2']],
  ])('the query %j finds %o', (query, expected) => {
    renderSpotlight({ threads: [thread(1), thread(2, { isHighStakes: true })] });
    type(query);
    expect(titles()).toEqual(expected);
  });

  it('shows the query exactly as typed when nothing matches, and Enter then does nothing', () => {
    const { props } = renderSpotlight();
    type('  zzz ');
    expect(dialog().querySelector('p')?.textContent).toBe('No matching items for “  zzz ”.');
    key('Enter');
    expect(props.onClose).not.toHaveBeenCalled();
    expect(screen.getByRole('dialog')).toBeTruthy();
  });

  it('moves the highlight within bounds, jumps to the actions on Tab and resets on typing', () => {
    renderSpotlight({ threads: [thread(1), thread(2)] });
    key('ArrowUp');
    expect(highlighted()).toBe('Thread 1');
    key('ArrowDown');
    expect(highlighted()).toBe('Thread 2');
    key('Tab');
    expect(highlighted()).toBe('Open Daily Recovery Brief');
    for (let i = 0; i < 6; i++) key('ArrowDown');
    expect(highlighted()).toBe('Enable Private Shield');
    type('t');
    expect(highlighted()).toBe('Thread 1');
  });

  it('leaves the highlight on Tab when no action is among the results', () => {
    renderSpotlight({ threads: Array.from({ length: 7 }, (_, i) => thread(i + 1)) });
    key('ArrowDown');
    key('Tab');
    expect(highlighted()).toBe('Thread 2');
  });

  it('chooses a thread with Enter, then closes', () => {
    const { props } = renderSpotlight({ threads: [thread(1), thread(2)] });
    key('ArrowDown');
    key('Enter');
    expect(props.onSelectThread).toHaveBeenCalledWith('t2');
    expect(props.onClose).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['live', 'Enable Private Shield'],
    ['shield', 'Disable Private Shield'],
  ])('in state %s the shield action reads %s and runs the toggle on click', (collectorState, title) => {
    const { props } = renderSpotlight({ collectorState });
    fireEvent.click(screen.getByText(title));
    expect(props.onToggleShield).toHaveBeenCalledTimes(1);
    expect(props.onClose).toHaveBeenCalledTimes(1);
  });

  it('runs the brief and timeline actions', () => {
    const { props } = renderSpotlight();
    fireEvent.click(screen.getByText('Open Daily Recovery Brief'));
    fireEvent.click(screen.getByText("Rewind Today's Session"));
    expect(props.onOpenBrief).toHaveBeenCalledTimes(1);
    expect(props.onOpenTimeline).toHaveBeenCalledTimes(1);
    expect(props.onClose).toHaveBeenCalledTimes(2);
  });

  it('closes on Escape and on a backdrop click, not on a click inside', () => {
    const { props } = renderSpotlight();
    fireEvent.click(dialog());
    expect(props.onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByTestId('spotlight-backdrop'));
    key('Escape');
    expect(props.onClose).toHaveBeenCalledTimes(2);
  });

  it('highlights a result under the pointer', () => {
    renderSpotlight({ threads: [thread(1)] });
    fireEvent.mouseEnter(screen.getByText("Rewind Today's Session").closest('button')!);
    expect(highlighted()).toBe("Rewind Today's Session");
  });

  it('clears the search and focuses the input each time it opens', () => {
    vi.useFakeTimers();
    const { props, view } = renderSpotlight();
    act(() => vi.advanceTimersByTime(20));
    expect(document.activeElement).toBe(input());
    type('brief');
    view.rerender(<SpotlightRecall {...props} open={false} />);
    view.rerender(<SpotlightRecall {...props} open />);
    expect((input() as HTMLInputElement).value).toBe('');
  });
});

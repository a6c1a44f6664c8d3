import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_HEALTH } from '../../frame/defaultHealth';
import type { WorkThread } from '../../records/types';
import { TrayCard, type TrayCardProps } from '../TrayCard';
import { STATE_NOT_CHANGED } from './useStateChoice';

afterEach(cleanup);

const settle = () => act(async () => {});

const thread = (title: string, summary: string) => ({ threadId: 't1', title, summary }) as WorkThread;

function renderCard(overrides: Partial<TrayCardProps> = {}) {
  const props: TrayCardProps = {
    health: DEFAULT_HEALTH,
    activeThread: null,
    onChangeState: vi.fn(async () => {}),
    onOpenFocusCanvas: vi.fn(),
    onViewTimeline: vi.fn(),
    onOpenSettings: vi.fn(),
    ...overrides,
  };
  render(<TrayCard {...props} />);
  return props;
}

const pressed = () =>
  screen
    .getAllByRole('button')
    .filter((b) => b.getAttribute('aria-pressed') === 'true')
    .map((b) => b.textContent);

describe('tray card', () => {
  it.each([
    ['live', 'Watching', 'Live', 'Pause', 'paused'],
    ['paused', 'Paused', 'Pause', 'Resume', 'live'],
    ['shield', 'Shield', 'Shield', 'Pause', 'paused'],
    ['unknown', 'Shield', 'Shield', 'Pause', 'paused'],
  ])('state %s shows %s, selects %s and its middle link %s sets %s', (state, word, segment, link, next) => {
    const props = renderCard({ health: { ...DEFAULT_HEALTH, state } });
    expect(screen.getByTestId('tray-state').textContent).toBe(word);
    expect(pressed()).toEqual([segment]);
    const links = screen.getAllByRole('button', { name: link });
    fireEvent.click(links[links.length - 1]);
    expect(props.onChangeState).toHaveBeenCalledWith(next);
  });

  it('draws the selected Shield segment orange with white text', () => {
    renderCard({ health: { ...DEFAULT_HEALTH, state: 'shield' } });
    const shield = screen.getByRole('button', { name: 'Shield' });
    expect(shield.className).toContain('bg-[#FF6A00]');
    expect(shield.className).toContain('text-[#FFFFFF]');
  });

  it('sends the segment state even when it is already current', () => {
    const props = renderCard();
    fireEvent.click(screen.getByRole('button', { name: 'Live' }));
    expect(props.onChangeState).toHaveBeenCalledWith('live');
  });

  describe('a refused change', () => {
    const REFUSAL =
      'the policy file /home/u/.local/share/OrvaneTorlu/collector-policy.json does not parse: expected a value at line 3, column 1; it is left as it is';

    it('goes with the next choice, or when closed', async () => {
      let answer: () => Promise<void> = () => Promise.reject(REFUSAL);
      renderCard({ onChangeState: vi.fn(() => answer()) });
      fireEvent.click(screen.getByRole('button', { name: 'Shield' }));
      await settle();
      expect(screen.getByRole('alert').textContent).toBe(REFUSAL);
      fireEvent.click(screen.getByRole('button', { name: 'Close message' }));
      expect(screen.queryByRole('alert')).toBeNull();

      fireEvent.click(screen.getByRole('button', { name: 'Shield' }));
      await settle();
      expect(screen.getByRole('alert').textContent).toBe(REFUSAL);
      answer = async () => {};
      fireEvent.click(screen.getByRole('button', { name: 'Live' }));
      expect(screen.queryByRole('alert')).toBeNull();
      await settle();
      expect(screen.queryByRole('alert')).toBeNull();
    });

    it('shows only the answer to the last choice, and its own short words for a refusal without any', async () => {
      const refusals: Array<(reason: unknown) => void> = [];
      renderCard({ onChangeState: vi.fn(() => new Promise<void>((_resolve, reject) => refusals.push(reject))) });
      fireEvent.click(screen.getByRole('button', { name: 'Shield' }));
      fireEvent.click(screen.getByRole('button', { name: 'Live' }));
      refusals[1]({});
      await settle();
      refusals[0](REFUSAL);
      await settle();
      expect(screen.getByRole('alert').textContent).toBe(STATE_NOT_CHANGED);
    });
  });

  it('shows placeholders only without a thread, and an empty title as it is', () => {
    renderCard();
    expect(screen.getByText('Ready to track your day')).toBeTruthy();
    expect(screen.getByText('Automatically remembering your open tabs, files, and apps.')).toBeTruthy();
    cleanup();
    renderCard({ activeThread: thread('', 'Comparing flights.') });
    expect(screen.getByTestId('tray-thread-title').textContent).toBe('');
    expect(screen.queryByText('Ready to track your day')).toBeNull();
    expect(screen.getByText('Comparing flights.')).toBeTruthy();
  });

  it('leads into the main window', () => {
    const props = renderCard();
    fireEvent.click(screen.getByRole('button', { name: 'Rewind Today' }));
    fireEvent.click(screen.getByRole('button', { name: 'Vault' }));
    fireEvent.click(screen.getByRole('button', { name: 'Open TORLU →' }));
    expect(props.onViewTimeline).toHaveBeenCalledTimes(1);
    expect(props.onOpenSettings).toHaveBeenCalledTimes(1);
    expect(props.onOpenFocusCanvas).toHaveBeenCalledTimes(1);
    expect(props.onChangeState).not.toHaveBeenCalled();
  });
});

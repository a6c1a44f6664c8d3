import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useSyncExternalStore } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { onCollectorState, onNavigate, onSignInFailed, onStateChanged, onTrayActionRefused } from '../client/subscriptions';
import { createFrameController, REFRESH_INTERVAL_MS, TOAST_DURATION_MS, type FrameController } from '../frame/frameController';
import { TOUR_RUNS_KEY } from '../frame/pageStorage';
import { UNSENT_CHANGES_KEY } from '../frame/unsentChanges';
import { withPendingChoices } from '../frame/pendingChoices';
import { removeFakeBridge } from '../testing/fakeBridge';
import { memoryStorage } from '../testing/memoryStorage';
import { nativeFromSamples } from '../testing/nativeFromSamples';
import { MainWindow } from './MainWindow';

afterEach(() => {
  cleanup();
  removeFakeBridge();
  vi.useRealTimers();
});

const POLICY = '/home/u/.local/share/OrvaneTorlu/collector-policy.json';
const settle = () => act(async () => {});

/** The main window as the app draws it: the records with the choices on their way in place. */
function Shown({ frame }: { frame: FrameController }) {
  const state = useSyncExternalStore(frame.subscribe, frame.getState);
  return <MainWindow state={withPendingChoices(state)} frame={frame} />;
}

describe('main window', () => {
  it('opens every view at its top, however far the last one was scrolled', () => {
    const { client } = nativeFromSamples();
    const frame = createFrameController({
      client,
      subscriptions: { onStateChanged, onCollectorState, onNavigate },
      storage: memoryStorage({ [TOUR_RUNS_KEY]: '2' }),
      surface: null,
    });
    render(<Shown frame={frame} />);
    const views = screen.getByRole('main');
    for (const changes of [{ activeTab: 'vault' }, { activeTab: 'briefing' }, { briefingView: 'agents' }, { activeTab: 'focus', focusView: 'timeline' }] as const) {
      views.scrollTop = 900;
      act(() => frame.setState(changes));
      expect(views.scrollTop).toBe(0);
    }
  });
});

describe('what the main window does not let go unseen', () => {
  function shownFrame() {
    const native = nativeFromSamples();
    const frame = createFrameController({
      client: native.client,
      subscriptions: { onStateChanged, onCollectorState, onNavigate, onSignInFailed, onTrayActionRefused },
      storage: memoryStorage({ [TOUR_RUNS_KEY]: '2' }),
      surface: null,
    });
    return { ...native, frame };
  }

  it('shows a refused capture-source switch in the toast, and the switch stays as it was', async () => {
    const { bridge, frame } = shownFrame();
    const refusal = `the policy file ${POLICY} does not parse: expected a value at line 3, column 1; it is left as it is`;
    bridge.answers.set('toggle_capture_primitive', () => {
      throw refusal;
    });
    await frame.refreshAll();
    frame.setState({ activeTab: 'vault' });
    render(<Shown frame={frame} />);
    const clipboard = screen.getByRole('switch', { name: 'Clipboard Bridges' });
    const before = clipboard.getAttribute('aria-checked');
    fireEvent.click(clipboard);
    await settle();
    expect(bridge.calls.find((call) => call.cmd === 'toggle_capture_primitive')).toMatchObject({
      args: { id: 'clipboard_history', enabled: before !== 'true' },
    });
    expect(screen.getByTestId('toast').textContent).toBe(refusal);
    expect(screen.getByRole('switch', { name: 'Clipboard Bridges' }).getAttribute('aria-checked')).toBe(before);
  });

  it('shows a refused tray menu pause in the toast, one kept while the page loaded and one that comes later', async () => {
    const { bridge, frame } = shownFrame();
    const locked = `the collector policy file ${POLICY}: still locked by another writer after 2000 ms; it is left as it is`;
    const broken = `the collector policy file ${POLICY} does not parse: expected a value at line 3, column 1; it is left as it is`;
    const kept: string[] = [locked];
    bridge.answers.set('take_tray_action_refusal', () => kept.shift() ?? null);
    render(<Shown frame={frame} />);
    const stop = frame.start('2027-01-15');
    await settle();
    expect(screen.getByTestId('toast').textContent).toBe(locked);

    kept.push(broken);
    bridge.emit('torlu-tray-action-refused', null);
    await settle();
    expect(screen.getByTestId('toast').textContent).toBe(broken);
    expect(screen.queryByTestId('sign-in-notice')).toBeNull();
    stop();
    frame.dispose();
  });

  it('keeps a sign-in whose policy step failed on screen past every toast and refresh, until closed', async () => {
    vi.useFakeTimers();
    const { bridge, frame } = shownFrame();
    const text = `Signed in to TORLU, but cloud sync could not be turned on in the collector policy file ${POLICY}: still locked by another writer after 2000 ms`;
    let kept: string | null = text;
    bridge.answers.set('get_sign_in_notice', () => kept);
    bridge.answers.set('close_sign_in_notice', (args) => {
      if (args.text === kept) kept = null;
      return null;
    });
    render(<Shown frame={frame} />);
    const stop = frame.start('2027-01-15');
    await settle();
    expect(screen.getByTestId('sign-in-notice-text').textContent).toBe(text);

    // Another change (a settings save) brings its own toast, which goes; the notice does not.
    bridge.emit('torlu-state-changed', { updatedAt: 1_700_000_000 });
    await settle();
    await act(() => vi.advanceTimersByTimeAsync(Math.max(TOAST_DURATION_MS, REFRESH_INTERVAL_MS)));
    await settle();
    expect(screen.queryByTestId('toast')).toBeNull();
    expect(screen.getByTestId('sign-in-notice-text').textContent).toBe(text);

    fireEvent.click(screen.getByRole('button', { name: 'Close sign-in message' }));
    expect(screen.queryByTestId('sign-in-notice')).toBeNull();
    await settle();
    expect(kept).toBeNull();
    stop();
    frame.dispose();
  });

  it('tells at its load which changes a page before it left unsent, until closed', () => {
    const { client } = nativeFromSamples();
    const storage = memoryStorage({
      [TOUR_RUNS_KEY]: '2',
      [UNSENT_CHANGES_KEY]: JSON.stringify({ queued: { '2': 'adding "game.exe" to the apps never recorded' }, notMade: [] }),
    });
    const frame = createFrameController({ client, subscriptions: { onStateChanged, onCollectorState, onNavigate }, storage, surface: null });
    render(<Shown frame={frame} />);
    expect(screen.getByTestId('not-made-notice-text').textContent).toBe(
      'This change was not made: TORLU was reloaded or closed before it could send it. Adding "game.exe" to the apps never recorded. Make it again if you still want it.',
    );
    fireEvent.click(screen.getByRole('button', { name: 'Close the message about changes not made' }));
    expect(screen.queryByTestId('not-made-notice')).toBeNull();
    expect(JSON.parse(storage.data.get(UNSENT_CHANGES_KEY)!)).toEqual({ queued: {}, notMade: [] });
    frame.dispose();
  });
});

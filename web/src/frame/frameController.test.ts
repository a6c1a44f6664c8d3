import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { onCollectorState, onNavigate, onSignInFailed, onStateChanged, onTrayActionRefused } from '../client/subscriptions';
import { removeFakeBridge, settle, type FakeBridge } from '../testing/fakeBridge';
import { memoryStorage } from '../testing/memoryStorage';
import { nativeFromSamples, READ_COMMANDS } from '../testing/nativeFromSamples';
import type { DemoStore } from '../client/demo/demoStore';
import { DEFAULT_HEALTH } from './defaultHealth';
import { createFrameController, REFRESH_INTERVAL_MS, TOAST_DURATION_MS, type FrameController } from './frameController';
import { MORNING_BRIEF_DATE_KEY, type PageStorage } from './pageStorage';
import { documentVisibility, type PageVisibility } from './pageVisibility';

const TODAY = '2027-01-15';

let bridge: FakeBridge;
let store: DemoStore;
let client: ReturnType<typeof nativeFromSamples>['client'];

function frameFor(
  options: { surface?: string | null; storage?: PageStorage; visibility?: PageVisibility } = {},
): FrameController {
  return createFrameController({
    client,
    subscriptions: { onStateChanged, onCollectorState, onNavigate },
    storage: options.storage ?? memoryStorage(),
    surface: options.surface === undefined ? null : options.surface,
    visibility: options.visibility,
  });
}

const failing = (text: string) => () => {
  throw text;
};

beforeEach(() => {
  vi.useFakeTimers();
  ({ bridge, store, client } = nativeFromSamples());
});

afterEach(() => {
  vi.useRealTimers();
  removeFakeBridge();
});

describe('start', () => {
  it('sends the eleven reads with today and makes the four subscriptions', async () => {
    const frame = frameFor();
    frame.start(TODAY);
    await settle();
    const reads = bridge.calls.filter((c) => !c.cmd.startsWith('plugin:'));
    expect(reads.map((c) => c.cmd).sort()).toEqual([...READ_COMMANDS].sort());
    expect(reads.find((c) => c.cmd === 'list_work_threads')?.args).toEqual({ filter: 'all' });
    expect(reads.find((c) => c.cmd === 'get_daily_brief')?.args).toEqual({ dateIso: TODAY });
    expect(reads.find((c) => c.cmd === 'list_timeline_snapshots')?.args).toEqual({ dateIso: TODAY });
    const listened = bridge.calls.filter((c) => c.cmd === 'plugin:event|listen').map((c) => c.args.event);
    expect(listened.sort()).toEqual(['navigate-view', 'torlu-state-changed', 'torlu://collector-state', 'torlu://navigate']);

    const state = frame.getState();
    expect(state.threads).toHaveLength(3);
    expect(state.settings?.deviceName).toBe('DEMO-WORKSTATION');
    expect(state.brief?.dateIso).toBe(TODAY);
    expect(state.snapshots).toHaveLength(4);
    expect(state.mcpStatus?.clients).toHaveLength(3);
  });

  it('reads again every 15 seconds until stopped, then unsubscribes everything', async () => {
    const frame = frameFor();
    const stop = frame.start(TODAY);
    await settle();
    const reads = () => bridge.commands().filter((c) => c === 'get_collector_health').length;
    expect(reads()).toBe(1);
    await vi.advanceTimersByTimeAsync(REFRESH_INTERVAL_MS);
    expect(reads()).toBe(2);
    stop();
    await vi.advanceTimersByTimeAsync(3 * REFRESH_INTERVAL_MS);
    expect(reads()).toBe(2);
    expect(bridge.commands().filter((c) => c === 'plugin:event|unlisten')).toHaveLength(4);
    for (const event of ['navigate-view', 'torlu://navigate', 'torlu-state-changed', 'torlu://collector-state']) {
      expect(bridge.listenerCount(event)).toBe(0);
    }
  });

  it('leaves the page as it is when a pass brings nothing new, and takes what changed', async () => {
    const frame = frameFor();
    frame.start(TODAY);
    await settle();
    const shown = frame.getState();
    const notified = vi.fn();
    frame.subscribe(notified);

    await vi.advanceTimersByTimeAsync(REFRESH_INTERVAL_MS);
    await settle();
    expect(notified).not.toHaveBeenCalled();
    expect(frame.getState()).toBe(shown);

    store.threads[0].title = 'Renamed by the collector';
    await vi.advanceTimersByTimeAsync(REFRESH_INTERVAL_MS);
    await settle();
    expect(notified).toHaveBeenCalledTimes(1);
    expect(frame.getState().threads[0].title).toBe('Renamed by the collector');
    expect(frame.getState().settings).toBe(shown.settings);
  });

  it('ends subscriptions that resolve after the page already stopped', async () => {
    const frame = frameFor();
    const stop = frame.start(TODAY);
    stop();
    await settle(10);
    expect(bridge.listenerCount('torlu-state-changed')).toBe(0);
    expect(bridge.listenerCount('navigate-view')).toBe(0);
  });
});

describe('a hidden page', () => {
  // A window the test hides and shows, as the shell does.
  function switchableWindow() {
    let hidden = true;
    const shownListeners = new Set<() => void>();
    const visibility: PageVisibility = {
      isHidden: () => hidden,
      onShown(fn) {
        shownListeners.add(fn);
        return () => shownListeners.delete(fn);
      },
    };
    const show = () => {
      hidden = false;
      shownListeners.forEach((fn) => fn());
    };
    const hide = () => {
      hidden = true;
    };
    return { visibility, show, hide, listening: () => shownListeners.size };
  }

  it('reads nothing, not even on a state change, until shown; then at once and every 15 s', async () => {
    const page = switchableWindow();
    const frame = frameFor({ visibility: page.visibility });
    const stop = frame.start(TODAY);
    await settle();
    const reads = () => bridge.commands().filter((c) => c === 'get_collector_health').length;
    await vi.advanceTimersByTimeAsync(3 * REFRESH_INTERVAL_MS);
    bridge.emit('torlu-state-changed', { updatedAt: 1 });
    await settle();
    expect(reads()).toBe(0);

    page.show();
    await settle();
    expect(reads()).toBe(1);
    expect(frame.getState().threads).toHaveLength(3);
    await vi.advanceTimersByTimeAsync(REFRESH_INTERVAL_MS);
    expect(reads()).toBe(2);

    page.hide();
    await vi.advanceTimersByTimeAsync(2 * REFRESH_INTERVAL_MS);
    expect(reads()).toBe(2);
    page.show();
    await settle();
    expect(reads()).toBe(3);

    stop();
    expect(page.listening()).toBe(0);
  });

  it("follows the document's own visibility", () => {
    let state: DocumentVisibilityState = 'hidden';
    const owned = Object.getOwnPropertyDescriptor(document, 'visibilityState');
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
    try {
      const shown = vi.fn();
      const stop = documentVisibility.onShown(shown);
      expect(documentVisibility.isHidden()).toBe(true);
      document.dispatchEvent(new Event('visibilitychange'));
      expect(shown).not.toHaveBeenCalled();
      state = 'visible';
      document.dispatchEvent(new Event('visibilitychange'));
      expect(documentVisibility.isHidden()).toBe(false);
      expect(shown).toHaveBeenCalledTimes(1);
      stop();
      document.dispatchEvent(new Event('visibilitychange'));
      expect(shown).toHaveBeenCalledTimes(1);
    } finally {
      if (owned) Object.defineProperty(document, 'visibilityState', owned);
      else delete (document as { visibilityState?: unknown }).visibilityState;
    }
  });
});

describe('refresh fallbacks', () => {
  it('uses the default health, empties the lists and keeps the other records when reads fail', async () => {
    const frame = frameFor();
    await frame.refreshAll();
    const before = frame.getState();
    for (const cmd of READ_COMMANDS) bridge.answers.set(cmd, failing('database is locked'));
    await frame.refreshAll();
    const after = frame.getState();
    expect(after.health).toEqual(DEFAULT_HEALTH);
    expect(after.threads).toEqual([]);
    expect(after.primitives).toEqual([]);
    expect(after.snapshots).toEqual([]);
    expect(after.morningReportEnabled).toBe(true);
    expect(after.settings).toBe(before.settings);
    expect(after.privacyStats).toBe(before.privacyStats);
    expect(after.vaultPolicy).toBe(before.vaultPolicy);
    expect(after.brief).toBe(before.brief);
    expect(after.mcpStatus).toBe(before.mcpStatus);
  });

  it('shows an empty native history as empty', async () => {
    bridge.answers.set('list_work_threads', () => []);
    bridge.answers.set('list_timeline_snapshots', () => []);
    const frame = frameFor();
    await frame.refreshAll();
    expect(frame.getState().threads).toEqual([]);
    expect(frame.getState().snapshots).toEqual([]);
  });

  it('takes the morning preference from the read and true when it fails', async () => {
    const frame = frameFor();
    bridge.answers.set('get_morning_report_pref', () => false);
    await frame.refreshAll();
    expect(frame.getState().morningReportEnabled).toBe(false);
    bridge.answers.set('get_morning_report_pref', failing('no policy'));
    await frame.refreshAll();
    expect(frame.getState().morningReportEnabled).toBe(true);
  });
});

describe('first-load rule', () => {
  it('opens the Quick Tour when onboarding is not done, never the Morning Report', async () => {
    store.settings.onboardingCompleted = false;
    const storage = memoryStorage();
    const frame = frameFor({ storage });
    await frame.refreshAll();
    expect(frame.getState()).toMatchObject({ tourOpen: true, activeTab: 'focus' });
    expect(storage.data.has(MORNING_BRIEF_DATE_KEY)).toBe(false);
  });

  it('opens the Morning Report once per UTC day when it has something to recap', async () => {
    const storage = memoryStorage();
    const frame = frameFor({ storage });
    frame.start(TODAY);
    await settle();
    expect(frame.getState()).toMatchObject({ activeTab: 'briefing', briefingView: 'report', tourOpen: false });
    expect(storage.data.get(MORNING_BRIEF_DATE_KEY)).toBe(TODAY);

    frame.setState({ activeTab: 'focus' });
    await frame.refreshAll();
    expect(frame.getState().activeTab).toBe('focus');

    const reloaded = frameFor({ storage });
    reloaded.start(TODAY);
    await settle();
    expect(reloaded.getState().activeTab).toBe('focus');
  });

  it.each([
    ['the recap is empty', () => bridge.answers.set('get_daily_brief', (a) => ({ dateIso: a.dateIso, recapItems: [], priorityQueue: [] }))],
    ['the Morning Report is off', () => bridge.answers.set('get_morning_report_pref', () => false)],
    ['the brief read fails', () => bridge.answers.set('get_daily_brief', failing('database is locked'))],
  ])('stays on Focus and stores nothing when %s', async (_why, arrange) => {
    arrange();
    const storage = memoryStorage();
    const frame = frameFor({ storage });
    frame.start(TODAY);
    await settle();
    expect(frame.getState().activeTab).toBe('focus');
    expect(storage.data.size).toBe(0);
  });

  it('stays on Focus when storage is unavailable', async () => {
    const frame = frameFor({ storage: memoryStorage({}, true) });
    frame.start(TODAY);
    await settle();
    expect(frame.getState().activeTab).toBe('focus');
  });

  it('waits for the first pass whose settings read succeeds', async () => {
    store.settings.onboardingCompleted = false;
    const answer = bridge.answers.get('get_settings')!;
    bridge.answers.set('get_settings', failing('database is locked'));
    const frame = frameFor();
    await frame.refreshAll();
    expect(frame.getState().tourOpen).toBe(false);
    bridge.answers.set('get_settings', answer);
    await frame.refreshAll();
    expect(frame.getState().tourOpen).toBe(true);
    frame.setState({ tourOpen: false });
    await frame.refreshAll();
    expect(frame.getState().tourOpen).toBe(false);
  });

  it.each(['tray', 'spotlight', 'other'])('does not run in the %s surface', async (surface) => {
    store.settings.onboardingCompleted = false;
    const frame = frameFor({ surface });
    await frame.refreshAll();
    expect(frame.getState().tourOpen).toBe(false);
  });
});

describe('native events', () => {
  it('refreshes and shows the one toast when the native state changes', async () => {
    const frame = frameFor();
    frame.start(TODAY);
    await settle();
    store.threads = [];
    const before = bridge.calls.length;
    bridge.emit('torlu-state-changed', { syncMode: 'pro_cloud' });
    expect(frame.getState().toast).toEqual({ msg: 'Account and sync status updated' });
    await settle();
    const reads = bridge.calls.slice(before).map((c) => c.cmd);
    expect(reads.sort()).toEqual([...READ_COMMANDS].sort());
    expect(frame.getState().threads).toEqual([]);
  });

  it('follows the collector state at once, without reading', async () => {
    const frame = frameFor();
    frame.start(TODAY);
    await settle();
    const before = bridge.calls.length;
    bridge.emit('torlu://collector-state', 'PAUSED');
    expect(frame.getState().health).toMatchObject({ state: 'paused', isPaused: true, isActive: false });
    bridge.emit('torlu://collector-state', 'hibernating');
    expect(frame.getState().health.state).toBe('paused');
    bridge.emit('torlu://collector-state', 'shield');
    expect(frame.getState().health).toMatchObject({ state: 'shield', isPaused: false, isActive: true });
    expect(bridge.calls.length).toBe(before);
  });

  it('routes both navigation events and ignores an empty route', async () => {
    const frame = frameFor();
    frame.start(TODAY);
    await settle();
    bridge.emit('torlu://navigate', 'vault');
    expect(frame.getState().activeTab).toBe('vault');
    bridge.emit('navigate-view', 'timeline');
    expect(frame.getState()).toMatchObject({ activeTab: 'focus', focusView: 'timeline' });
    bridge.emit('navigate-view', '');
    expect(frame.getState()).toMatchObject({ activeTab: 'focus', focusView: 'timeline' });
  });
});

describe('failures outside the page', () => {
  it('puts the database status in the state and follows it on every pass', async () => {
    let status = { available: false, reason: 'unable to open database file', path: '/home/demo/.local/share/OrvaneTorlu/torlu.db' };
    bridge.answers.set('get_database_status', () => status);
    const frame = frameFor();
    frame.start(TODAY);
    await settle();
    expect(frame.getState().databaseStatus).toEqual(status);
    status = { available: true, reason: '', path: status.path };
    await vi.advanceTimersByTimeAsync(REFRESH_INTERVAL_MS);
    await settle();
    expect(frame.getState().databaseStatus?.available).toBe(true);
  });

  /** The native side's kept sign-in notice: read at will, dropped when the user closes it. */
  function keepNotice(text: string | null) {
    const native = { kept: text };
    bridge.answers.set('get_sign_in_notice', () => native.kept);
    bridge.answers.set('close_sign_in_notice', (args) => {
      if (args.text === native.kept) native.kept = null;
      return null;
    });
    return native;
  }

  const pageWithNotice = (surface: string | null) =>
    createFrameController({
      client,
      subscriptions: { onStateChanged, onCollectorState, onNavigate, onSignInFailed },
      storage: memoryStorage(),
      surface,
    });

  it.each([
    [null, 1],
    ['tray', 0],
    ['spotlight', 0],
  ])('shows what went wrong with a sign-in, read at start and on the event, in the %s page %i time(s), on every load until closed', async (surface, shown) => {
    const atStart = 'Sign-in failed: This sign-in is expired or was started on a different device';
    const onEvent =
      'Signed in to TORLU, but cloud sync could not be turned on in the collector policy file /home/u/.local/share/OrvaneTorlu/collector-policy.json: still locked by another writer after 2000 ms';
    const native = keepNotice(atStart);
    const frame = pageWithNotice(surface);
    frame.start(TODAY);
    await settle();
    expect(frame.getState().signInNotice).toBe(shown ? atStart : null);
    native.kept = onEvent;
    bridge.emit('torlu-sign-in-failed', null);
    await settle();
    // Shown as it came: a sign-in that succeeded is never called failed.
    expect(frame.getState().signInNotice).toBe(shown ? onEvent : null);
    // It is not a toast: a toast's time and the next pass leave it where it is.
    await vi.advanceTimersByTimeAsync(REFRESH_INTERVAL_MS);
    await settle();
    expect(frame.getState().signInNotice).toBe(shown ? onEvent : null);
    expect(frame.getState().toast).toBeNull();
    // The page loaded again (a reload) shows it again: the native side keeps it until closed.
    const reloaded = pageWithNotice(surface);
    reloaded.start(TODAY);
    await settle();
    expect(reloaded.getState().signInNotice).toBe(shown ? onEvent : null);
    // Closed by the user: gone from the page and from the native side, so no later load shows it.
    reloaded.closeSignInNotice();
    await settle();
    expect(reloaded.getState().signInNotice).toBeNull();
    expect(native.kept).toBe(shown ? null : onEvent);
    const next = pageWithNotice(surface);
    next.start(TODAY);
    await settle();
    expect(next.getState().signInNotice).toBeNull();
    expect(bridge.commands().filter((c) => c === 'get_sign_in_notice')).toHaveLength(shown ? 4 : 0);
    [frame, reloaded, next].forEach((page) => page.dispose());
  });

  it('closes the sign-in notice once the sync mode is set again, and only then', async () => {
    const policy = '/home/u/.local/share/OrvaneTorlu/collector-policy.json';
    const failures = [
      `Signed in to TORLU, but cloud sync could not be turned on: the collector policy file ${policy} does not parse: expected a value at line 1, column 1; it is left as it is`,
      `Signed in to TORLU, but cloud sync could not be turned on: the collector policy file ${policy}: still locked by another writer after 2000 ms; it is left as it is`,
    ];
    const [first, second] = failures;
    const native = keepNotice(first);
    const frame = pageWithNotice(null);
    frame.start(TODAY);
    await settle();
    expect(frame.getState().signInNotice).toBe(first);
    // Other changes (a settings save, the collector's state) leave it open.
    bridge.emit('torlu-state-changed', { updatedAt: 1_700_000_000 });
    bridge.emit('torlu-state-changed', { state: 'paused', pausedUntil: 0 });
    await settle();
    expect(frame.getState().signInNotice).toBe(first);
    // The start, a later sign-in or a logout set the sync mode: put right, or moot.
    bridge.emit('torlu-state-changed', { syncMode: 'local_only' });
    await settle();
    expect(frame.getState().signInNotice).toBeNull();
    // A step that fails again says so after its own state change, and is shown again.
    native.kept = second;
    bridge.emit('torlu-state-changed', { syncMode: 'pro_cloud' });
    bridge.emit('torlu-sign-in-failed', null);
    await settle();
    expect(frame.getState().signInNotice).toBe(second);
  });

  it.each([
    [null, 1],
    ['tray', 0],
    ['spotlight', 0],
  ])('shows a refused tray menu action as a toast, taken at start and on the event, in the %s page %i time(s)', async (surface, shown) => {
    const policy = '/home/u/.local/share/OrvaneTorlu/collector-policy.json';
    const refusals = [
      `the collector policy file ${policy}: still locked by another writer after 2000 ms; it is left as it is`,
      `the collector policy file ${policy} does not parse: expected a value at line 1, column 1; it is left as it is`,
    ];
    const [atStart, onEvent] = refusals;
    bridge.answers.set('take_tray_action_refusal', () => refusals.shift() ?? null);
    const frame = createFrameController({
      client,
      subscriptions: { onStateChanged, onCollectorState, onNavigate, onSignInFailed, onTrayActionRefused },
      storage: memoryStorage(),
      surface,
    });
    frame.start(TODAY);
    await settle();
    // Raised while the page was still loading: the kept text is shown all the same.
    expect(frame.getState().toast).toEqual(shown ? { msg: atStart } : null);
    bridge.emit('torlu-tray-action-refused', null);
    await settle();
    expect(frame.getState().toast).toEqual(shown ? { msg: onEvent } : null);
    // A toast like any other refusal: it goes after its time, and nothing is left to take.
    await vi.advanceTimersByTimeAsync(TOAST_DURATION_MS);
    expect(frame.getState().toast).toBeNull();
    bridge.emit('torlu-tray-action-refused', null);
    await settle();
    expect(frame.getState().toast).toBeNull();
    expect(frame.getState().signInNotice).toBeNull();
    expect(bridge.commands().filter((c) => c === 'take_tray_action_refusal')).toHaveLength(shown ? 3 : 0);
  });
});

describe('toast', () => {
  it('shows one at a time, each for 5 seconds from its own start', async () => {
    const frame = frameFor();
    frame.showToast('first');
    await vi.advanceTimersByTimeAsync(3000);
    frame.showToast('second', 'thr_1');
    await vi.advanceTimersByTimeAsync(TOAST_DURATION_MS - 1);
    expect(frame.getState().toast).toEqual({ msg: 'second', undoThreadId: 'thr_1' });
    await vi.advanceTimersByTimeAsync(1);
    expect(frame.getState().toast).toBeNull();
  });
});

import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { onCollectorState, onNavigate, onStateChanged } from '../client/subscriptions';
import { removeFakeBridge, settle, type FakeBridge } from '../testing/fakeBridge';
import { memoryStorage } from '../testing/memoryStorage';
import { nativeFromSamples } from '../testing/nativeFromSamples';
import type { DemoStore } from '../client/demo/demoStore';
import { createFrameController, type FrameController } from './frameController';
import { TOUR_RUNS_KEY } from './pageStorage';
import { WORKSPACE_GONE_TEXT } from './toastTexts';

let bridge: FakeBridge;
let store: DemoStore;
let frame: FrameController;
let storage: ReturnType<typeof memoryStorage>;

const failing = (text: string) => () => {
  throw text;
};
const readsSince = (index: number) => bridge.calls.slice(index).filter((c) => c.cmd === 'get_collector_health').length;

beforeEach(async () => {
  const native = nativeFromSamples();
  ({ bridge, store } = native);
  storage = memoryStorage({ [TOUR_RUNS_KEY]: '1' });
  frame = createFrameController({
    client: native.client,
    subscriptions: { onStateChanged, onCollectorState, onNavigate },
    storage,
    surface: 'other',
  });
  await frame.refreshAll();
});

afterEach(() => {
  frame.dispose();
  removeFakeBridge();
});

describe('collector handlers', () => {
  it.each([
    ['live', 'Watching everything automatically'],
    ['shield', 'Private Shield enabled'],
    ['paused', 'Tracking paused'],
  ])('state %s re-reads and reports "%s"', async (state, toast) => {
    const mark = bridge.calls.length;
    await frame.handlers.changeCollectorState(state);
    expect(bridge.calls[mark]).toEqual({ cmd: 'set_collector_state', args: { state } });
    expect(readsSince(mark)).toBe(1);
    expect(frame.getState().toast?.msg).toBe(toast);
  });

  it.each([
    [0, 'Resumed watching everything'],
    [-1, 'Paused until you resume'],
    [60, 'Paused for 60 minutes'],
  ])('pause %i reports "%s"', async (minutes, toast) => {
    await frame.handlers.pauseMinutes(minutes);
    expect(frame.getState().toast?.msg).toBe(toast);
  });
});

describe('failed commands', () => {
  // Every handler of a change: its command fails with a native error text.
  it.each([
    ['set_collector_state', (f: FrameController) => f.handlers.changeCollectorState('off')],
    ['set_capture_paused', (f: FrameController) => f.handlers.pauseMinutes(60)],
    ['snooze_thread', (f: FrameController) => f.handlers.snoozeThread('t-1', 16)],
    ['mark_thread_closed', (f: FrameController) => f.handlers.markDone('t-1')],
    ['reopen_thread', (f: FrameController) => f.handlers.undo('t-1')],
    ['set_morning_report_pref', (f: FrameController) => f.handlers.toggleMorningReport(false)],
    ['send_brief_to_orvane', (f: FrameController) => f.handlers.sendBriefToOrvane()],
    ['update_gate_policy', (f: FrameController) => f.handlers.setGate('autoRedactSecrets', false)],
    ['save_settings', (f: FrameController) => f.handlers.changeSettings((s) => s)],
    ['update_vault_policy', (f: FrameController) => f.handlers.updateVaultPolicy({ retentionDays: 14 })],
    ['toggle_capture_primitive', (f: FrameController) => f.handlers.togglePrimitive('clipboard_history', false)],
    ['start_browser_login', (f: FrameController) => f.handlers.startLogin('github')],
    ['logout_account', (f: FrameController) => f.handlers.logout()],
    ['export_encrypted_ledger', (f: FrameController) => f.handlers.exportLedger()],
    ['wipe_local_history', (f: FrameController) => f.handlers.wipeHistory()],
  ])('%s: the toast shows the error text instead of success, nothing is re-read', async (command, run) => {
    bridge.answers.set(command, failing(`${command} failed: database is locked`));
    const mark = bridge.calls.length;
    await expect(run(frame)).rejects.toBe(`${command} failed: database is locked`);
    expect(readsSince(mark)).toBe(0);
    expect(frame.getState().toast).toEqual({ msg: `${command} failed: database is locked` });
  });
});

describe('thread handlers', () => {
  it('snoozes with an Undo that reopens, clears the toast at once and reports after re-reading', async () => {
    const id = store.threads[0].threadId;
    await frame.handlers.snoozeThread(id, 2);
    expect(frame.getState().toast).toEqual({ msg: 'Snoozed for 2 hours', undoThreadId: id });
    expect(frame.getState().threads[0].stakesBadge).toBe('Snoozed');

    const undone = frame.handlers.undo(id);
    await settle(3);
    expect(bridge.commands()).toContain('reopen_thread');
    expect(frame.getState().toast).toBeNull();
    await undone;
    expect(frame.getState().toast).toEqual({ msg: 'Restored to your workspace' });
    expect(frame.getState().threads[0].stakesBadge).toBe('High Priority');
  });

  it('marks a thread finished with Undo', async () => {
    const id = store.threads[1].threadId;
    await frame.handlers.markDone(id);
    expect(frame.getState().toast).toEqual({ msg: 'Marked finished', undoThreadId: id });
    expect(frame.getState().threads[1].status).toBe('closed');
  });

  it.each([
    [1, 'Reopened 1 item'],
    [0, 'Reopened 0 items'],
    [3, 'Reopened 3 items'],
  ])('restore of %i items reports "%s" and re-reads nothing', async (count, toast) => {
    bridge.answers.set('restore_workspace', (a) => ({ threadId: a.threadId, restoredCount: count, clipboardCopied: true, summary: '' }));
    const mark = bridge.calls.length;
    const running = frame.handlers.restoreWorkspace('thr_a');
    expect(frame.getState().resumingId).toBe('thr_a');
    await running;
    expect(frame.getState().resumingId).toBeNull();
    expect(frame.getState().toast?.msg).toBe(toast);
    expect(readsSince(mark)).toBe(0);
  });

  it.each([
    // A restore that opened nothing is refused by the command: its own words are the toast.
    ['restore', (f: FrameController) => f.handlers.restoreWorkspace('thr_a'), 'restore_workspace', 'Path or URL unavailable'],
    ['open', (f: FrameController) => f.handlers.openUri('C:\\gone.txt'), 'open_single_uri', 'Unable to open that link'],
    [
      'snapshot',
      (f: FrameController) => f.handlers.restoreSnapshot('thr_a', 'snap_001', []),
      'restore_snapshot',
      'Path or URL unavailable',
    ],
  ])('%s reports its failure in a toast and resolves', async (_name, run, cmd, toast) => {
    bridge.answers.set(cmd, failing('Path or URL unavailable'));
    await expect(run(frame)).resolves.toBeUndefined();
    expect(frame.getState().toast?.msg).toBe(toast);
    expect(frame.getState().resumingId).toBeNull();
  });

  it.each([
    ['restore_workspace', (f: FrameController) => f.handlers.restoreWorkspace('thr_a'), 'thr_a', 'Could not reopen workspace items'],
    [
      'restore_snapshot',
      (f: FrameController) => f.handlers.restoreSnapshot('thr_a', 'snap_001', []),
      'snap_001',
      'No reopenable files or tabs in that checkpoint',
    ],
  ])('%s is busy while it runs and falls back to its own text for a refusal without words', async (cmd, run, busyId, toast) => {
    let refuse: (reason: unknown) => void = () => {};
    bridge.answers.set(cmd, () => new Promise((_resolve, reject) => (refuse = reject)));
    const running = run(frame);
    await settle(1);
    expect(frame.getState().resumingId).toBe(busyId);
    refuse('');
    await running;
    expect(frame.getState().resumingId).toBeNull();
    expect(frame.getState().toast?.msg).toBe(toast);
  });

  it('restores a snapshot with its addresses and reports the count', async () => {
    bridge.answers.set('restore_snapshot', () => ({ threadId: 't', restoredCount: 1, clipboardCopied: false, summary: '' }));
    await frame.handlers.restoreSnapshot('thr_a', 'snap_002', ['https://a.example']);
    expect(bridge.calls.at(-1)).toEqual({
      cmd: 'restore_snapshot',
      args: { uris: ['https://a.example'], threadId: 'thr_a', snapshotId: 'snap_002' },
    });
    expect(frame.getState().toast?.msg).toBe('Reopened 1 item from snapshot');
  });

  it('opens the detail view at once and fills it when the answer arrives', async () => {
    const id = store.threads[2].threadId;
    const inspecting = frame.handlers.inspectThread(id);
    expect(frame.getState()).toMatchObject({ activeTab: 'focus', focusView: 'detail', detail: null });
    await inspecting;
    expect(frame.getState().detail?.thread.threadId).toBe(id);

    bridge.answers.set('get_thread_detail', failing('Query returned no rows'));
    await frame.handlers.inspectThread('x');
    expect(frame.getState().detail).toBeNull();
    expect(frame.getState().detailFailure).toBe(WORKSPACE_GONE_TEXT);

    bridge.answers.set('get_thread_detail', failing('database is locked'));
    await frame.handlers.inspectThread('y');
    expect(frame.getState().detailFailure).toBe('Could not load this workspace: database is locked');

    // Inspecting again starts from the loading state.
    bridge.answers.set('get_thread_detail', () => new Promise(() => {}));
    void frame.handlers.inspectThread(id);
    expect(frame.getState()).toMatchObject({ detail: null, detailFailure: null });
  });

  it('keeps the detail of the thread chosen last when answers arrive out of order', async () => {
    let releaseFirst: (v: unknown) => void = () => {};
    const first = store.threads[0];
    const second = store.threads[1];
    bridge.answers.set('get_thread_detail', (a) =>
      a.threadId === first.threadId
        ? new Promise((resolve) => (releaseFirst = resolve)).then(() => ({ thread: first }))
        : { thread: second },
    );
    const slow = frame.handlers.inspectThread(first.threadId);
    await frame.handlers.inspectThread(second.threadId);
    releaseFirst(null);
    await slow;
    expect(frame.getState().detail?.thread.threadId).toBe(second.threadId);
  });

  it('hands the brief off for the first thread, or for none after a wipe', async () => {
    bridge.answers.set('send_brief_to_orvane', () => 'text');
    bridge.answers.set('wipe_local_history', () => null);
    await frame.handlers.sendBriefToOrvane();
    expect(bridge.calls.at(-1)?.args).toEqual({ threadId: store.threads[0].threadId });
    expect(frame.getState().toast?.msg).toBe("Today's brief ready for Orvane");
    await frame.handlers.wipeHistory();
    expect(frame.getState().toast?.msg).toBe('Local history cleared');
    store.threads = [];
    await frame.refreshAll();
    await frame.handlers.sendBriefToOrvane();
    expect(bridge.calls.at(-1)?.args).toEqual({});
  });
});

describe('settings and account handlers', () => {
  it('keeps the saved settings and reports', async () => {
    await frame.handlers.changeSettings((settings) => ({ ...settings, blockedDomains: ['bank.example'] }));
    expect(frame.getState().settings?.blockedDomains).toEqual(['bank.example']);
    expect(frame.getState().privacyStats?.blockedDomains).toEqual(['bank.example']);
    expect(frame.getState().toast?.msg).toBe('Saved');
  });

  it.each([
    ['google', 'Opened Google sign-in in your browser'],
    ['github', 'Opened GitHub sign-in in your browser'],
  ])('sign-in with %s', async (provider, toast) => {
    bridge.answers.set('start_browser_login', () => null);
    await frame.handlers.startLogin(provider);
    expect(frame.getState().toast?.msg).toBe(toast);
  });

  it('reports the export path and the morning switch as stored', async () => {
    bridge.answers.set('export_encrypted_ledger', () => 'C:\\data\\torlu-export-1.json');
    bridge.answers.set('set_morning_report_pref', () => false);
    await frame.handlers.exportLedger();
    expect(frame.getState().toast?.msg).toBe('Backup saved to C:\\data\\torlu-export-1.json');
    await frame.handlers.toggleMorningReport(true);
    expect(frame.getState().morningReportEnabled).toBe(false);
    expect(frame.getState().toast?.msg).toBe('Morning Report turned off');
  });

  it('pairs without a toast and passes the pairing error on', async () => {
    const linked = { ...frame.getState().settings!, syncMode: 'pro_cloud' };
    bridge.answers.set('complete_pairing_code', () => linked);
    await frame.handlers.completePairing('ABC123');
    expect(frame.getState().settings?.syncMode).toBe('pro_cloud');
    expect(frame.getState().toast).toBeNull();
    bridge.answers.set('complete_pairing_code', failing('TORLU pairing code was not accepted'));
    await expect(frame.handlers.completePairing('ZZZ999')).rejects.toBe('TORLU pairing code was not accepted');
  });
});

describe('tour completion', () => {
  it('counts the run and stores onboarding as completed once', async () => {
    store.settings.onboardingCompleted = false;
    await frame.refreshAll();
    frame.setState({ tourOpen: true });
    await frame.handlers.completeTour();
    expect(frame.getState()).toMatchObject({ tourOpen: false, tourRuns: 2 });
    expect(storage.data.get(TOUR_RUNS_KEY)).toBe('2');
    expect(frame.getState().settings?.onboardingCompleted).toBe(true);
    const saves = () => bridge.commands().filter((c) => c === 'save_settings').length;
    expect(saves()).toBe(1);
    await frame.handlers.completeTour();
    expect(saves()).toBe(1);
    expect(storage.data.get(TOUR_RUNS_KEY)).toBe('3');
  });

  it('closes the tour, counts the run and shows the refusal when saving fails', async () => {
    store.settings.onboardingCompleted = false;
    await frame.refreshAll();
    bridge.answers.set('save_settings', failing('database is locked'));
    frame.setState({ tourOpen: true });
    await expect(frame.handlers.completeTour()).rejects.toBe('database is locked');
    expect(frame.getState()).toMatchObject({ tourOpen: false, tourRuns: 2, toast: { msg: 'database is locked' } });
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { onCollectorState, onNavigate, onStateChanged } from '../client/subscriptions';
import type { DemoStore } from '../client/demo/demoStore';
import type { UserSettings } from '../records/types';
import { removeFakeBridge, settle, type FakeBridge } from '../testing/fakeBridge';
import { answerAll, holdCommands as holdCommandsOf } from '../testing/heldCommands';
import { memoryStorage } from '../testing/memoryStorage';
import { nativeFromSamples } from '../testing/nativeFromSamples';
import { addingEntry, removingEntry, settingBackup, settingThreshold } from '../views/controls/settingsEdits';
import { createFrameController, HELD_TOAST_MS, type FrameController } from './frameController';
import { TOUR_RUNS_KEY } from './pageStorage';

const LOCKED = 'Could not save the policy: still locked by another writer after 2000 ms';

let bridge: FakeBridge;
let store: DemoStore;
let frame: FrameController;

beforeEach(async () => {
  const native = nativeFromSamples();
  ({ bridge, store } = native);
  frame = createFrameController({
    client: native.client,
    subscriptions: { onStateChanged, onCollectorState, onNavigate },
    storage: memoryStorage({ [TOUR_RUNS_KEY]: '2' }),
    surface: 'other',
  });
  await frame.refreshAll();
});

afterEach(() => {
  frame.dispose();
  removeFakeBridge();
});

const holdCommands = (...commands: string[]) => holdCommandsOf(bridge, ...commands);

const shownSettings = (): UserSettings => frame.getState().settings!;
const sentSettings = () => bridge.calls.filter((c) => c.cmd === 'save_settings').map((c) => c.args.settings as UserSettings);

describe('two changes to the same record, the second asked while the first waits', () => {
  const h = () => frame.handlers;
  it.each([
    {
      name: 'an app, then a website',
      first: () => h().changeSettings(addingEntry('blockedApps', 'signal.exe')),
      second: () => h().changeSettings(addingEntry('blockedDomains', 'Bank.Example', true)),
      stored: (): unknown => [store.settings.blockedApps, store.settings.blockedDomains],
      shown: (): unknown => [shownSettings().blockedApps, shownSettings().blockedDomains],
      expected: [['signal.exe'], ['bank.example']],
    },
    {
      name: 'two apps',
      first: () => h().changeSettings(addingEntry('blockedApps', 'signal.exe')),
      second: () => h().changeSettings(addingEntry('blockedApps', 'game.exe')),
      stored: (): unknown => store.settings.blockedApps,
      shown: (): unknown => shownSettings().blockedApps,
      expected: ['signal.exe', 'game.exe'],
    },
    {
      name: 'a watched folder, then the threshold',
      first: () => h().changeSettings(addingEntry('watchedFolders', 'D:\\Projects')),
      second: () => h().changeSettings(settingThreshold(75), 'briefThreshold'),
      stored: (): unknown => [store.settings.watchedFolders.at(-1), store.settings.briefThreshold],
      shown: (): unknown => [shownSettings().watchedFolders.at(-1), shownSettings().briefThreshold],
      expected: ['D:\\Projects', 75],
    },
    {
      name: 'a folder removed, then the backup switch',
      first: () => h().changeSettings(removingEntry('watchedFolders', store.settings.watchedFolders[0])),
      second: () => h().changeSettings(settingBackup(true)),
      stored: (): unknown => [store.settings.watchedFolders.length, store.settings.zeroKnowledgeBackup],
      shown: (): unknown => [shownSettings().watchedFolders.length, shownSettings().zeroKnowledgeBackup],
      expected: [2, true],
    },
    {
      name: 'two approval gates',
      first: () => h().setGate('requireApprovalExternal', false),
      second: () => h().setGate('autoRedactSecrets', false),
      stored: (): unknown => store.gatePolicies,
      shown: (): unknown => frame.getState().mcpStatus?.policies,
      expected: { requireApprovalExternal: false, shareActiveThreadOnly: true, autoRedactSecrets: false },
    },
    {
      name: 'the same gate off and on again',
      first: () => h().setGate('shareActiveThreadOnly', false),
      second: () => h().setGate('shareActiveThreadOnly', true),
      stored: (): unknown => store.gatePolicies,
      shown: (): unknown => frame.getState().mcpStatus?.policies,
      expected: { requireApprovalExternal: true, shareActiveThreadOnly: true, autoRedactSecrets: true },
    },
  ])('$name: both end in effect in the store and on the page', async ({ first, second, stored, shown, expected }) => {
    store.gatePolicies = { requireApprovalExternal: true, shareActiveThreadOnly: true, autoRedactSecrets: true };
    await frame.refreshAll();
    const held = holdCommands('save_settings', 'update_gate_policy');
    const changes = [first()];
    await settle(5);
    changes.push(second());
    await answerAll(held);
    await Promise.all(changes);
    expect(stored()).toEqual(expected);
    expect(shown()).toEqual(expected);
    expect(frame.getState().toast?.msg).toMatch(/Saved|AI handoff rules saved/);
    // The command still gets the whole record each time.
    for (const sent of sentSettings()) expect(Object.keys(sent).sort()).toEqual(Object.keys(store.settings).sort());
  });

  it.each([
    ['settings', () => frame.handlers.changeSettings(addingEntry('blockedApps', 'signal.exe'))],
    ['gates', () => frame.handlers.setGate('requireApprovalExternal', !store.gatePolicies.requireApprovalExternal)],
  ])('%s: a refused change stays out, and the change asked after it is not carrying it in', async (_record, refusedOne) => {
    const held = holdCommands('save_settings', 'update_gate_policy');
    const before = { gates: { ...store.gatePolicies }, apps: [...store.settings.blockedApps] };
    const refused = refusedOne();
    await settle(5);
    const website = frame.handlers.changeSettings(addingEntry('blockedDomains', 'bank.example'));
    const gate = frame.handlers.setGate('autoRedactSecrets', !before.gates.autoRedactSecrets);
    await settle(20);
    held.shift()!.refuse(LOCKED);
    await expect(refused).rejects.toBe(LOCKED);
    await answerAll(held);
    await Promise.all([website, gate]);
    expect(store.settings.blockedApps).toEqual(before.apps);
    expect(store.settings.blockedDomains).toEqual(['bank.example']);
    expect(store.gatePolicies).toEqual({ ...before.gates, autoRedactSecrets: !before.gates.autoRedactSecrets });
    expect(shownSettings().blockedApps).toEqual(before.apps);
    expect(frame.getState().mcpStatus?.policies).toEqual(store.gatePolicies);
  });

  it('a sign-out between two saves: the save after it keeps the account signed out', async () => {
    store.settings = { ...store.settings, syncMode: 'pro_cloud', accountEmail: 'dev@example.test', tenantId: 't-1' };
    await frame.refreshAll();
    const held = holdCommands('save_settings', 'logout_account');
    const changes = [
      frame.handlers.changeSettings(addingEntry('blockedApps', 'signal.exe')),
      frame.handlers.logout(),
      frame.handlers.changeSettings(settingBackup(true)),
    ];
    await answerAll(held);
    await Promise.all(changes);
    expect(store.settings).toMatchObject({ syncMode: 'local_only', accountEmail: '', blockedApps: ['signal.exe'], zeroKnowledgeBackup: true });
    expect(shownSettings()).toMatchObject({ syncMode: 'local_only', accountEmail: '', zeroKnowledgeBackup: true });
  });
});

describe('the threshold slider', () => {
  const move = (value: number) => frame.handlers.changeSettings(settingThreshold(value), 'briefThreshold');

  it.each([
    ['70 -> 75 -> 70', [75, 70], null, [75, 70]],
    ['a drag that ends on its start value', [75, 80, 75, 70], null, [75, 70]],
    ['a drag whose first save is refused', [75, 80, 75, 70], LOCKED, [75, 70]],
  ])('%s stores the last position, sending only the latest one while a save is on its way', async (_name, values, firstRefusal, sent) => {
    store.settings.briefThreshold = 70;
    await frame.refreshAll();
    const held = holdCommands('save_settings');
    const moves = values.map(move);
    await settle(5);
    if (firstRefusal) held.shift()!.refuse(firstRefusal);
    await answerAll(held);
    await Promise.allSettled(moves);
    expect(sentSettings().map((s) => s.briefThreshold)).toEqual(sent);
    expect(store.settings.briefThreshold).toBe(70);
    expect(shownSettings().briefThreshold).toBe(70);
  });

  it('a move made after another change was queued still goes after it', async () => {
    const held = holdCommands('save_settings');
    const changes = [move(75), frame.handlers.changeSettings(addingEntry('blockedApps', 'signal.exe')), move(80)];
    await answerAll(held);
    await Promise.all(changes);
    expect(sentSettings().map((s) => [s.briefThreshold, s.blockedApps])).toEqual([
      [75, []],
      [75, ['signal.exe']],
      [80, ['signal.exe']],
    ]);
  });
});

describe('reads and toasts around changes', () => {
  it('a read begun before a change was answered does not put the record back as it was', async () => {
    const liveReads = { settings: bridge.answers.get('get_settings')!, mcp: bridge.answers.get('get_mcp_status')! };
    const staleAnswers: Array<() => void> = [];
    // Each read is taken when asked and answered only when the test lets it go.
    const readNowAnswerLater = (read: (args: Record<string, unknown>) => unknown) => (args: Record<string, unknown>) => {
      const asRead = read(args);
      return new Promise((resolve) => staleAnswers.push(() => resolve(asRead)));
    };
    bridge.answers.set('get_settings', readNowAnswerLater(liveReads.settings));
    bridge.answers.set('get_mcp_status', readNowAnswerLater(liveReads.mcp));
    const pass = frame.refreshAll();
    await settle(5);
    bridge.answers.set('get_settings', liveReads.settings);
    bridge.answers.set('get_mcp_status', liveReads.mcp);
    const gateBefore = store.gatePolicies.requireApprovalExternal;

    await frame.handlers.changeSettings(addingEntry('blockedApps', 'signal.exe'));
    await frame.handlers.setGate('requireApprovalExternal', !gateBefore);
    staleAnswers.forEach((answer) => answer());
    await pass;
    expect(shownSettings().blockedApps).toEqual(['signal.exe']);
    expect(frame.getState().mcpStatus?.policies.requireApprovalExternal).toBe(!gateBefore);
    // The next pass brings the records again.
    await frame.refreshAll();
    expect(shownSettings().blockedApps).toEqual(['signal.exe']);
  });

  it("a later change's refusal is not replaced by an earlier change's success toast shown after its re-read", async () => {
    const heldReads = holdCommands('get_collector_health');
    const closing = frame.handlers.markDone(store.threads[0].threadId);
    await settle(10);
    bridge.answers.set('save_settings', () => {
      throw LOCKED;
    });
    await expect(frame.handlers.changeSettings(addingEntry('blockedApps', 'signal.exe'))).rejects.toBe(LOCKED);
    expect(frame.getState().toast?.msg).toBe(LOCKED);
    await answerAll(heldReads);
    await closing;
    expect(frame.getState().toast?.msg).toBe(LOCKED);
  });

  it("Clear History's confirmation shows at its answer and stays a while before a later answer's toast", async () => {
    vi.useFakeTimers();
    try {
      const heldReads = holdCommands('get_collector_health');
      const wiping = frame.handlers.wipeHistory();
      await settle(10);
      expect(frame.getState().toast?.msg).toBe('Local history cleared');
      bridge.answers.set('save_settings', () => {
        throw LOCKED;
      });
      await expect(frame.handlers.changeSettings(addingEntry('blockedApps', 'signal.exe'))).rejects.toBe(LOCKED);
      expect(frame.getState().toast?.msg).toBe('Local history cleared');
      await answerAll(heldReads);
      await wiping;
      await vi.advanceTimersByTimeAsync(HELD_TOAST_MS - 100);
      expect(frame.getState().toast?.msg).toBe('Local history cleared');
      await vi.advanceTimersByTimeAsync(100);
      expect(frame.getState().toast?.msg).toBe(LOCKED);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('an answer other than a plain success', () => {
  // The next save is made, but its answer cannot say what was stored; the saves after it answer as usual.
  const nextSaveMadeButNotShown = (text: string) => {
    const save = bridge.answers.get('save_settings')!;
    bridge.answers.set('save_settings', (args) => {
      bridge.answers.set('save_settings', save);
      save(args);
      throw text;
    });
  };

  it.each([
    'The settings were saved, but could not be shown: database is locked',
    'The settings were saved, but not enough memory was left to show them',
  ])('"%s": the next change is built on the settings read again, and keeps the one before', async (late) => {
    store.settings.briefThreshold = 70;
    await frame.refreshAll();
    nextSaveMadeButNotShown(late);
    const adding = frame.handlers.changeSettings(addingEntry('blockedApps', 'bank.exe'));
    const moving = frame.handlers.changeSettings(settingThreshold(80), 'briefThreshold');
    await expect(adding).rejects.toBe(late);
    await moving;
    expect(store.settings).toMatchObject({ blockedApps: ['bank.exe'], briefThreshold: 80 });
    expect(shownSettings()).toMatchObject({ blockedApps: ['bank.exe'], briefThreshold: 80 });
    expect(frame.getState().toast?.msg).toBe('Saved');
  });

  it.each([
    {
      record: 'the AI handoff rules',
      command: 'update_gate_policy',
      read: 'get_mcp_status',
      change: () => frame.handlers.setGate('autoRedactSecrets', false),
      shown: () => frame.getState().mcpStatus?.policies,
      stored: () => store.gatePolicies,
    },
    {
      record: 'the Vault policy',
      command: 'update_vault_policy',
      read: 'get_vault_policy',
      change: () => frame.handlers.updateVaultPolicy({ retentionDays: 14 }),
      shown: () => frame.getState().vaultPolicy?.retentionDays,
      stored: () => store.vault.retentionDays,
    },
  ])('$record: the page shows the record read again, and a change that cannot read it is not sent', async ({ record, command, read, change, shown, stored }) => {
    const work = bridge.answers.get(command)!;
    const late = `${command}: saved, but could not be shown: not enough memory`;
    bridge.answers.set(command, (args) => {
      work(args);
      throw late;
    });
    await expect(change()).rejects.toBe(late);
    await settle(20);
    expect(shown()).toEqual(stored());

    // The next answer leaves it unknown again, and the read fails: the change after it is refused
    // with the reason, unsent, rather than built on the page's copy.
    const reads = bridge.answers.get(read)!;
    const first = change();
    bridge.answers.set(read, () => {
      throw 'database is locked';
    });
    await expect(first).rejects.toBe(late);
    const sends = bridge.calls.filter((call) => call.cmd === command).length;
    await expect(change()).rejects.toBe(`This change was not sent: ${record} could not be read again after the last change: database is locked`);
    expect(bridge.calls.filter((call) => call.cmd === command)).toHaveLength(sends);
    bridge.answers.set(read, reads);
    bridge.answers.set(command, work);
    await change();
    expect(shown()).toEqual(stored());
  });
});

describe('when each change was asked', () => {
  it('each change held in the page is sent saying how long ago it was asked', async () => {
    vi.useFakeTimers();
    try {
      const held = holdCommands('toggle_capture_primitive');
      const toggles = ['active_windows', 'clipboard_history', 'file_changes'].map((id, i) => {
        const toggle = frame.handlers.togglePrimitive(id, false);
        vi.advanceTimersByTime(i < 2 ? 100 : 0);
        return toggle;
      });
      toggles.forEach((toggle) => toggle.catch(() => {}));
      await vi.advanceTimersByTimeAsync(1800);
      held.shift()!.refuse(LOCKED);
      await settle(20);
      await vi.advanceTimersByTimeAsync(100);
      held.shift()!.refuse(LOCKED);
      await settle(20);
      const sent = bridge.calls.filter((call) => call.cmd === 'toggle_capture_primitive').map((call) => call.options?.askedMsAgo);
      // The first asked now; the second 100 ms after it, sent once the first was answered 2 s
      // later; the third, asked 100 ms after that, sent 100 ms later still.
      expect(sent).toEqual([0, 1900, 1900]);
      held.shift()!.answer();
      await Promise.allSettled(toggles);
    } finally {
      vi.useRealTimers();
    }
  });
});

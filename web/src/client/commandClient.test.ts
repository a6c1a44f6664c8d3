import { afterEach, describe, expect, it } from 'vitest';
import { installFakeBridge, removeFakeBridge } from '../testing/fakeBridge';
import { createCommandClient, type CommandClient } from './commandClient';
import { createDemoCommands } from './demo/demoCommands';
import { createDemoStore } from './demo/demoStore';
import { isInsideShell } from './shellBridge';

const NOW = 1_800_000_000;

function makeClient() {
  const store = createDemoStore(NOW, '');
  const demo = createDemoCommands(store, {
    now: () => NOW,
    writeClipboard: () => {},
    openTab: () => {},
    notifyCollectorState: () => {},
  });
  return { store, client: createCommandClient(demo) };
}

afterEach(removeFakeBridge);

describe('inside-the-shell test', () => {
  it('is made at every call, so the same client follows the bridge appearing and going', async () => {
    const { client } = makeClient();
    expect(isInsideShell()).toBe(false);
    expect(await client.listWorkThreads('all')).toHaveLength(3);

    const bridge = installFakeBridge({ list_work_threads: () => [] });
    expect(isInsideShell()).toBe(true);
    expect(await client.listWorkThreads('all')).toEqual([]);
    expect(bridge.calls).toEqual([{ cmd: 'list_work_threads', args: { filter: 'all' } }]);

    removeFakeBridge();
    expect(await client.listWorkThreads('all')).toHaveLength(3);
  });
});

describe('command names and argument objects', () => {
  const cases: Array<[string, (c: CommandClient) => Promise<unknown>, string, Record<string, unknown>]> = [
    ['health', (c) => c.getCollectorHealth(), 'get_collector_health', {}],
    ['collector state', (c) => c.setCollectorState('shield'), 'set_collector_state', { state: 'shield' }],
    ['pause', (c) => c.setCapturePaused(-1), 'set_capture_paused', { minutes: -1 }],
    ['open', (c) => c.openSingleUri('C:\\a.txt'), 'open_single_uri', { uri: 'C:\\a.txt' }],
    ['snooze', (c) => c.snoozeThread('t1', 3), 'snooze_thread', { threadId: 't1', hours: 3 }],
    ['reopen', (c) => c.reopenThread('t1'), 'reopen_thread', { threadId: 't1' }],
    ['close', (c) => c.markThreadClosed('t1'), 'mark_thread_closed', { threadId: 't1' }],
    ['settings', (c) => c.getSettings(), 'get_settings', {}],
    ['privacy', (c) => c.getPrivacyStats(), 'get_privacy_stats', {}],
    ['vault', (c) => c.getVaultPolicy(), 'get_vault_policy', {}],
    ['vault patch', (c) => c.updateVaultPolicy({ retentionDays: 7 }), 'update_vault_policy', { patch: { retentionDays: 7 } }],
    ['primitives', (c) => c.getCapturePrimitives(), 'get_capture_primitives', {}],
    ['toggle', (c) => c.toggleCapturePrimitive('file_changes', false), 'toggle_capture_primitive', { id: 'file_changes', enabled: false }],
    ['morning get', (c) => c.getMorningReportPref(), 'get_morning_report_pref', {}],
    ['morning set', (c) => c.setMorningReportPref(false), 'set_morning_report_pref', { enabled: false }],
    ['threads without filter', (c) => c.listWorkThreads(), 'list_work_threads', {}],
    ['threads', (c) => c.listWorkThreads('high_stakes'), 'list_work_threads', { filter: 'high_stakes' }],
    ['detail', (c) => c.getThreadDetail('t1'), 'get_thread_detail', { threadId: 't1' }],
    ['restore', (c) => c.restoreWorkspace('t1'), 'restore_workspace', { threadId: 't1' }],
    ['restore at snapshot', (c) => c.restoreWorkspace('t1', 's2'), 'restore_workspace', { threadId: 't1', snapshotId: 's2' }],
    ['snapshot, uris only', (c) => c.restoreSnapshot(['https://a.example']), 'restore_snapshot', { uris: ['https://a.example'] }],
    ['snapshot', (c) => c.restoreSnapshot(['u'], 't1', 's1'), 'restore_snapshot', { uris: ['u'], threadId: 't1', snapshotId: 's1' }],
    ['brief', (c) => c.getDailyBrief('2027-01-02'), 'get_daily_brief', { dateIso: '2027-01-02' }],
    ['timeline', (c) => c.listTimelineSnapshots('2027-01-02'), 'list_timeline_snapshots', { dateIso: '2027-01-02' }],
    ['hand-off without thread', (c) => c.sendBriefToOrvane(), 'send_brief_to_orvane', {}],
    ['hand-off', (c) => c.sendBriefToOrvane('t1'), 'send_brief_to_orvane', { threadId: 't1' }],
    ['wipe', (c) => c.wipeLocalHistory(), 'wipe_local_history', {}],
    ['export', (c) => c.exportEncryptedLedger(), 'export_encrypted_ledger', {}],
    ['ask', (c) => c.askTorlu('where was I'), 'ask_torlu', { query: 'where was I' }],
    ['mcp status', (c) => c.getMcpStatus(), 'get_mcp_status', {}],
    ['token without label', (c) => c.issuePersonalMcpToken(), 'issue_personal_mcp_token', {}],
    ['token', (c) => c.issuePersonalMcpToken('laptop'), 'issue_personal_mcp_token', { label: 'laptop' }],
    ['sign-in', (c) => c.startBrowserLogin('google'), 'start_browser_login', { provider: 'google' }],
    ['pairing', (c) => c.completePairingCode('AB12CD'), 'complete_pairing_code', { code: 'AB12CD' }],
    ['logout', (c) => c.logoutAccount(), 'logout_account', {}],
    ['minimize', (c) => c.windowMinimize(), 'window_minimize', {}],
    ['maximize', (c) => c.windowToggleMaximize(), 'window_toggle_maximize', {}],
    ['close window', (c) => c.windowClose(), 'window_close', {}],
    ['main window', (c) => c.openMainWindow(), 'open_main_window', {}],
    ['main window on route', (c) => c.openMainWindow('brief'), 'open_main_window', { route: 'brief' }],
  ];

  it.each(cases)('%s', async (_name, run, cmd, args) => {
    const bridge = installFakeBridge({ [cmd]: () => 'native answer' });
    await run(makeClient().client);
    expect(bridge.calls).toEqual([{ cmd, args }]);
  });

  it('sends the whole settings record for a save', async () => {
    const { client, store } = makeClient();
    const bridge = installFakeBridge({ save_settings: (args) => args.settings });
    const settings = { ...store.settings, blockedApps: ['game.exe'] };
    expect(await client.saveSettings(settings)).toEqual(settings);
    expect(bridge.calls[0].args).toEqual({ settings });
  });

  it('sends the configuration request with client and mode only', async () => {
    const bridge = installFakeBridge({ get_mcp_config_snippet: () => '{"t": "Bearer <YOUR_OT_MCP_TOKEN>"}' });
    const text = await makeClient().client.getMcpConfigSnippet('cursor', 'remote', ' tok"en ');
    expect(bridge.calls[0].args).toEqual({ client: 'cursor', mode: 'remote' });
    expect(JSON.parse(text)).toEqual({ t: 'Bearer tok"en' });
  });
});

describe('inside the shell, native answers pass through unchanged', () => {
  it('shows an empty history as empty and a short timeline as it is', async () => {
    const emptyBrief = { dateIso: 'd', dateLabel: 'd', priorityQueue: [], recapItems: [] };
    const oneSnapshot = [{ snapshotId: 'snap_001' }];
    installFakeBridge({
      list_work_threads: () => [],
      get_daily_brief: () => emptyBrief,
      list_timeline_snapshots: () => oneSnapshot,
    });
    const { client } = makeClient();
    expect(await client.listWorkThreads('all')).toEqual([]);
    expect(await client.listWorkThreads('high_stakes')).toEqual([]);
    expect(await client.getDailyBrief('d')).toEqual(emptyBrief);
    expect(await client.listTimelineSnapshots('d')).toEqual(oneSnapshot);
  });

  it('rejects with the native error text for a failed detail or an action on an unknown thread', async () => {
    installFakeBridge({
      get_thread_detail: () => {
        throw 'Thread not found: thr_invented';
      },
      restore_workspace: () => {
        throw 'database is locked';
      },
    });
    const { client } = makeClient();
    await expect(client.getThreadDetail('thr_invented')).rejects.toBe('Thread not found: thr_invented');
    await expect(client.restoreWorkspace('thr_invented')).rejects.toBe('database is locked');
    await expect(client.markThreadClosed('thr_invented')).rejects.toBe('command mark_thread_closed not found');
  });

  it('leaves the sample store alone', async () => {
    installFakeBridge({ wipe_local_history: () => null, set_collector_state: () => null });
    const { client, store } = makeClient();
    await client.wipeLocalHistory();
    await client.setCollectorState('shield');
    expect(store.threads).toHaveLength(3);
    expect(store.collectorState).toBe('live');
  });
});

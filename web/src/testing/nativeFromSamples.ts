import { createCommandClient } from '../client/commandClient';
import { createDemoCommands } from '../client/demo/demoCommands';
import { createDemoStore, type DemoStore } from '../client/demo/demoStore';
import type { GatePolicy, UserSettings, VaultPatch } from '../records/types';
import { installFakeBridge, type FakeBridge } from './fakeBridge';

export const TEST_NOW = 1_800_000_000;

/**
 * A fake shell whose native commands answer from a sample store, so frame
 * tests see realistic records and can make single commands fail.
 */
export function nativeFromSamples(query = ''): { bridge: FakeBridge; store: DemoStore; client: ReturnType<typeof createCommandClient> } {
  const store = createDemoStore(TEST_NOW, query);
  const demo = createDemoCommands(store, {
    now: () => TEST_NOW,
    writeClipboard: () => {},
    openTab: () => {},
    notifyCollectorState: () => {},
  });
  const s = (v: unknown) => v as string;
  let morningReportEnabled = true;
  const bridge = installFakeBridge({
    get_collector_health: () => demo.getCollectorHealth(),
    get_settings: () => demo.getSettings(),
    get_privacy_stats: () => demo.getPrivacyStats(),
    get_vault_policy: () => demo.getVaultPolicy(),
    get_capture_primitives: () => demo.getCapturePrimitives(),
    list_work_threads: (a) => demo.listWorkThreads(a.filter as string | undefined),
    get_daily_brief: (a) => demo.getDailyBrief(s(a.dateIso)),
    list_timeline_snapshots: () => demo.listTimelineSnapshots(),
    get_mcp_status: () => demo.getMcpStatus(),
    get_morning_report_pref: () => morningReportEnabled,
    set_morning_report_pref: (a) => (morningReportEnabled = a.enabled as boolean),
    toggle_capture_primitive: (a) => demo.toggleCapturePrimitive(s(a.id), a.enabled as boolean) ?? null,
    get_database_status: () => ({ available: true, reason: '', path: '' }),
    get_sign_in_notice: () => null,
    close_sign_in_notice: () => null,
    take_tray_action_refusal: () => null,
    set_collector_state: (a) => demo.setCollectorState(s(a.state)),
    set_capture_paused: (a) => demo.setCapturePaused(a.minutes as number),
    snooze_thread: (a) => demo.snoozeThread(s(a.threadId), a.hours as number),
    reopen_thread: (a) => demo.reopenThread(s(a.threadId)),
    mark_thread_closed: (a) => demo.markThreadClosed(s(a.threadId)),
    restore_workspace: (a) => demo.restoreWorkspace(s(a.threadId)),
    save_settings: (a) => demo.saveSettings(a.settings as UserSettings),
    update_gate_policy: (a) => demo.updateGatePolicy(a.policies as GatePolicy),
    update_vault_policy: (a) => demo.updateVaultPolicy(a.patch as VaultPatch),
    logout_account: () => demo.logoutAccount(),
    wipe_local_history: () => demo.wipeLocalHistory(),
    get_thread_detail: (a) => demo.getThreadDetail(s(a.threadId)),
    open_single_uri: () => null,
  });
  // The client's own sample answers must never be used here: every call goes to the bridge.
  const unused = createDemoCommands(createDemoStore(0, ''), {
    now: () => 0,
    writeClipboard: () => {},
    openTab: () => {},
    notifyCollectorState: () => {},
  });
  return { bridge, store, client: createCommandClient(unused) };
}

export const READ_COMMANDS = [
  'get_collector_health',
  'get_settings',
  'get_privacy_stats',
  'get_vault_policy',
  'get_capture_primitives',
  'list_work_threads',
  'get_daily_brief',
  'list_timeline_snapshots',
  'get_mcp_status',
  'get_morning_report_pref',
  'get_database_status',
];

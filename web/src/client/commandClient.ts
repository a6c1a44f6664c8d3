import type {
  AskAnswer,
  CapturePrimitive,
  CollectorHealth,
  DailyBrief,
  DatabaseStatus,
  GatePolicy,
  McpStatus,
  PrivacyStats,
  RestoreResult,
  ThreadDetail,
  TimelineSnapshot,
  UserSettings,
  VaultPatch,
  VaultPolicy,
  WorkThread,
} from '../records/types';
import { askedOptions, type AskedAt } from './askedAt';
import type { DemoCommands } from './demo/demoCommands';
import { buildSampleConfigSnippet, insertPersonalToken } from './mcpConfigSnippet';
import { definedArgs, invokeNative, isInsideShell } from './shellBridge';

/**
 * Sends a command to the native side inside the shell, and answers it from the
 * sample store otherwise. Inside the shell the native answer and the native
 * error text reach the caller unchanged: the pages must show an empty history
 * as empty and a failed action as failed. A change the page held back before sending it says
 * when it was asked (`askedAt`).
 */
function command<T>(name: string, args: Record<string, unknown>, sample: () => T, askedAt?: AskedAt): Promise<T> {
  if (isInsideShell()) return invokeNative<T>(name, definedArgs(args), askedOptions(askedAt));
  try {
    return Promise.resolve(sample());
  } catch (error) {
    return Promise.reject(error);
  }
}

export function createCommandClient(demo: DemoCommands) {
  return {
    getCollectorHealth: (): Promise<CollectorHealth> =>
      command('get_collector_health', {}, () => demo.getCollectorHealth()),
    setCollectorState: (state: string): Promise<void> =>
      command('set_collector_state', { state }, () => demo.setCollectorState(state)),
    setCapturePaused: (minutes: number): Promise<void> =>
      command('set_capture_paused', { minutes }, () => demo.setCapturePaused(minutes)),
    openSingleUri: (uri: string): Promise<void> => command('open_single_uri', { uri }, () => demo.openSingleUri(uri)),
    snoozeThread: (threadId: string, hours: number): Promise<number> =>
      command('snooze_thread', { threadId, hours }, () => demo.snoozeThread(threadId, hours)),
    reopenThread: (threadId: string): Promise<void> =>
      command('reopen_thread', { threadId }, () => demo.reopenThread(threadId)),
    markThreadClosed: (threadId: string): Promise<void> =>
      command('mark_thread_closed', { threadId }, () => demo.markThreadClosed(threadId)),
    getSettings: (): Promise<UserSettings> => command('get_settings', {}, () => demo.getSettings()),
    saveSettings: (settings: UserSettings, askedAt?: AskedAt): Promise<UserSettings> =>
      command('save_settings', { settings }, () => demo.saveSettings(settings), askedAt),
    getPrivacyStats: (): Promise<PrivacyStats> => command('get_privacy_stats', {}, () => demo.getPrivacyStats()),
    getVaultPolicy: (): Promise<VaultPolicy> => command('get_vault_policy', {}, () => demo.getVaultPolicy()),
    updateVaultPolicy: (patch: VaultPatch, askedAt?: AskedAt): Promise<VaultPolicy> =>
      command('update_vault_policy', { patch }, () => demo.updateVaultPolicy(patch), askedAt),
    updateGatePolicy: (policies: GatePolicy, askedAt?: AskedAt): Promise<void> =>
      command('update_gate_policy', { policies }, () => demo.updateGatePolicy(policies), askedAt),
    getCapturePrimitives: (): Promise<CapturePrimitive[]> =>
      command('get_capture_primitives', {}, () => demo.getCapturePrimitives()),
    toggleCapturePrimitive: (id: string, enabled: boolean, askedAt?: AskedAt): Promise<void> =>
      command('toggle_capture_primitive', { id, enabled }, () => demo.toggleCapturePrimitive(id, enabled), askedAt),
    getMorningReportPref: (): Promise<boolean> =>
      command('get_morning_report_pref', {}, () => demo.getMorningReportPref()),
    setMorningReportPref: (enabled: boolean, askedAt?: AskedAt): Promise<boolean> =>
      command('set_morning_report_pref', { enabled }, () => demo.setMorningReportPref(enabled), askedAt),
    listWorkThreads: (filter?: string): Promise<WorkThread[]> =>
      command('list_work_threads', { filter }, () => demo.listWorkThreads(filter)),
    getThreadDetail: (threadId: string): Promise<ThreadDetail> =>
      command('get_thread_detail', { threadId }, () => demo.getThreadDetail(threadId)),
    restoreWorkspace: (threadId: string, snapshotId?: string): Promise<RestoreResult> =>
      command('restore_workspace', { threadId, snapshotId }, () => demo.restoreWorkspace(threadId)),
    restoreSnapshot: (uris: string[], threadId?: string, snapshotId?: string): Promise<RestoreResult> =>
      command('restore_snapshot', { uris, threadId, snapshotId }, () => demo.restoreSnapshot(threadId)),
    getDailyBrief: (dateIso: string): Promise<DailyBrief> =>
      command('get_daily_brief', { dateIso }, () => demo.getDailyBrief(dateIso)),
    listTimelineSnapshots: (dateIso: string): Promise<TimelineSnapshot[]> =>
      command('list_timeline_snapshots', { dateIso }, () => demo.listTimelineSnapshots()),
    sendBriefToOrvane: (threadId?: string): Promise<string> =>
      command('send_brief_to_orvane', { threadId }, () => demo.sendBriefToOrvane(threadId)),
    wipeLocalHistory: (): Promise<void> => command('wipe_local_history', {}, () => demo.wipeLocalHistory()),
    exportEncryptedLedger: (): Promise<string> =>
      command('export_encrypted_ledger', {}, () => demo.exportEncryptedLedger()),
    askTorlu: (query: string): Promise<AskAnswer> => command('ask_torlu', { query }, () => demo.askTorlu()),
    getMcpStatus: (): Promise<McpStatus> => command('get_mcp_status', {}, () => demo.getMcpStatus()),
    getMcpConfigSnippet: async (client: string, mode: string, token?: string): Promise<string> => {
      const text = await command('get_mcp_config_snippet', { client, mode }, () =>
        buildSampleConfigSnippet(client, mode),
      );
      return insertPersonalToken(text, token);
    },
    issuePersonalMcpToken: (label?: string): Promise<string> =>
      command('issue_personal_mcp_token', { label }, () => demo.issuePersonalMcpToken()),
    startBrowserLogin: (provider: string): Promise<string> =>
      command('start_browser_login', { provider }, () => demo.startBrowserLogin(provider)),
    completePairingCode: (code: string, askedAt?: AskedAt): Promise<UserSettings> =>
      command('complete_pairing_code', { code }, () => demo.completePairingCode(), askedAt),
    logoutAccount: (askedAt?: AskedAt): Promise<UserSettings> =>
      command('logout_account', {}, () => demo.logoutAccount(), askedAt),
    windowMinimize: (): Promise<void> => command('window_minimize', {}, () => demo.nothing()),
    windowToggleMaximize: (): Promise<boolean> =>
      command('window_toggle_maximize', {}, () => demo.windowToggleMaximize()),
    windowClose: (): Promise<void> => command('window_close', {}, () => demo.nothing()),
    openMainWindow: (route?: string): Promise<void> => command('open_main_window', { route }, () => demo.nothing()),
    getDatabaseStatus: (): Promise<DatabaseStatus> =>
      command('get_database_status', {}, () => ({ available: true, reason: '', path: '' })),
    /**
     * What went wrong with a browser sign-in, or with cloud sync following the account; kept by the
     * native side until the user closes it or it is settled. Null when there is none.
     */
    getSignInNotice: (): Promise<string | null> => command('get_sign_in_notice', {}, () => null),
    /** The user closed the sign-in notice that showed `text`. */
    closeSignInNotice: (text: string): Promise<void> => command('close_sign_in_notice', { text }, () => undefined),
    /** Why the last tray menu action was refused, handed out once; null when there is none. */
    takeTrayActionRefusal: (): Promise<string | null> => command('take_tray_action_refusal', {}, () => null),
  };
}

export type CommandClient = ReturnType<typeof createCommandClient>;

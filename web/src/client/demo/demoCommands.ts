import type {
  AskAnswer,
  CapturePrimitive,
  CollectorHealth,
  DailyBrief,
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
} from '../../records/types';
import { isCollectorState } from '../../records/types';
import { CLOUD_BASE_URL } from '../cloudAddress';
import type { DemoStore } from './demoStore';
import {
  recoveryText,
  sampleAnswer,
  sampleBrief,
  sampleDetail,
  sampleMcpStatus,
  sampleRestore,
  sampleTimeline,
  SAMPLE_COLLECTOR_PID,
} from './sampleViews';

/** What the sample commands need from the browser; replaced in tests. */
export interface DemoEnvironment {
  now(): number;
  writeClipboard(text: string): void;
  openTab(url: string): void;
  notifyCollectorState(state: string): void;
}

export const PAIRING_UNAVAILABLE = 'Pairing is available in the Windows desktop app.';
export const SAMPLE_EXPORT_PATH = '%LOCALAPPDATA%\\OrvaneTorlu\\torlu-export-preview.json';
export const SAMPLE_PERSONAL_TOKEN = 'ot_pat_PREVIEW-ONLY-not-a-usable-token';
const HANDOFF_PREFIX = '[TORLU -> Orvane Handoff] Approved active brief for ';
const HIGH_STAKES_PRIORITY = 65;

/** As the desktop app snoozes: fewer than 2 hours (0 and negative counts too) is one hour. */
const snoozeSeconds = (hours: number): number => (hours >= 2 ? hours : 1) * 3600;

const copyThread = (t: WorkThread): WorkThread => ({
  ...t,
  locationUris: [...t.locationUris],
  chips: t.chips.map((c) => ({ ...c })),
  reasonPills: [...t.reasonPills],
});
const copySettings = (s: UserSettings): UserSettings => ({
  ...s,
  watchedFolders: [...s.watchedFolders],
  blockedApps: [...s.blockedApps],
  blockedDomains: [...s.blockedDomains],
});

export function createDemoCommands(store: DemoStore, env: DemoEnvironment) {
  const findThread = (threadId: string | undefined) =>
    store.threads.find((t) => t.threadId === threadId) ?? store.threads[0];

  const restoreWorkspace = (threadId: string): RestoreResult => {
    const thread = findThread(threadId);
    if (!thread) return { threadId, restoredCount: 0, clipboardCopied: false, summary: '' };
    env.writeClipboard(recoveryText(thread));
    return sampleRestore(threadId, thread);
  };

  const setState = (state: string) => {
    store.collectorState = state;
    env.notifyCollectorState(state);
  };

  return {
    getCollectorHealth(): CollectorHealth {
      const now = env.now();
      const until = store.settings.capturePausedUntil;
      const paused = store.collectorState === 'paused' || until === -1 || until > now;
      const threshold = store.settings.briefThreshold;
      const open = store.threads.filter((t) => t.status === 'open');
      const openBriefCount = open.filter((t) => (t.priority ?? 0) >= threshold && t.snoozedUntil <= now).length;
      const weeklyCount = open.filter(
        (t) => ((t.priority ?? 0) >= 35 && (t.priority ?? 0) < threshold) || t.snoozedUntil > now,
      ).length;
      return {
        state: paused ? 'paused' : store.collectorState,
        cpuPct: paused ? 0 : 0.011,
        ramMb: 34.4,
        sqliteMb: store.vault.sqliteMb,
        eventsCount: 1284,
        machineName: 'DEMO-WORKSTATION',
        version: '2.1.3',
        pid: SAMPLE_COLLECTOR_PID,
        isActive: !paused,
        isPaused: paused,
        pausedUntil: until,
        lastHeartbeatUtc: now,
        dbPath: 'C:\\Users\\demo\\AppData\\Local\\OrvaneTorlu\\torlu.db',
        dbSizeKb: 5018,
        openBriefCount,
        weeklyCount,
        totalEvents: 1284,
      };
    },

    setCollectorState(requested: string): void {
      // As the desktop app: any letter case, and nothing but the three states.
      const state = requested.toLowerCase();
      if (!isCollectorState(state)) throw `Invalid collector state: ${requested}`;
      store.settings.capturePausedUntil = state === 'paused' ? -1 : 0;
      store.vault.privateShield = state === 'shield';
      setState(state);
    },

    setCapturePaused(minutes: number): void {
      const until = minutes < 0 ? -1 : minutes === 0 ? 0 : env.now() + minutes * 60;
      store.settings.capturePausedUntil = until;
      setState(until === 0 ? 'live' : 'paused');
    },

    openSingleUri(uri: string): void {
      if (uri.startsWith('http://') || uri.startsWith('https://')) env.openTab(uri);
    },

    snoozeThread(threadId: string, hours: number): number {
      const until = env.now() + snoozeSeconds(hours);
      const thread = store.threads.find((t) => t.threadId === threadId);
      if (thread) {
        thread.status = 'open';
        thread.snoozedUntil = until;
        thread.stakesBadge = 'Snoozed';
      }
      return until;
    },

    reopenThread(threadId: string): void {
      const thread = store.threads.find((t) => t.threadId === threadId);
      if (!thread) return;
      thread.status = 'open';
      thread.snoozedUntil = 0;
      thread.stakesBadge = thread.isHighStakes ? 'High Priority' : 'Active Project';
    },

    markThreadClosed(threadId: string): void {
      const thread = store.threads.find((t) => t.threadId === threadId);
      if (!thread) return;
      thread.status = 'closed';
      thread.snoozedUntil = 0;
    },

    getSettings(): UserSettings {
      return copySettings(store.settings);
    },

    saveSettings(settings: UserSettings): UserSettings {
      store.settings = { ...copySettings(settings), updatedAt: env.now() };
      store.privacyStats.blockedApps = [...settings.blockedApps];
      store.privacyStats.blockedDomains = [...settings.blockedDomains];
      return copySettings(store.settings);
    },

    getPrivacyStats(): PrivacyStats {
      return {
        ...store.privacyStats,
        reasons: store.privacyStats.reasons.map((r) => ({ ...r })),
        blockedApps: [...store.settings.blockedApps],
        blockedDomains: [...store.settings.blockedDomains],
      };
    },

    getVaultPolicy(): VaultPolicy {
      return { ...store.vault };
    },

    updateVaultPolicy(patch: VaultPatch): VaultPolicy {
      store.vault = { ...store.vault, ...patch };
      if (typeof patch.privateShield === 'boolean') setState(patch.privateShield ? 'shield' : 'live');
      return { ...store.vault };
    },

    updateGatePolicy(policies: GatePolicy): void {
      store.gatePolicies = { ...policies };
    },

    getCapturePrimitives(): CapturePrimitive[] {
      return store.primitives.map((p) => ({ ...p }));
    },

    toggleCapturePrimitive(id: string, enabled: boolean): void {
      const primitive = store.primitives.find((p) => p.id === id);
      if (primitive) primitive.enabled = enabled;
    },

    getMorningReportPref(): boolean {
      return true;
    },

    setMorningReportPref(enabled: boolean): boolean {
      return enabled;
    },

    listWorkThreads(filter?: string): WorkThread[] {
      const chosen =
        filter === 'high_stakes'
          ? store.threads.filter((t) => (t.priority ?? 0) >= HIGH_STAKES_PRIORITY)
          : store.threads;
      return chosen.map(copyThread);
    },

    getThreadDetail(threadId: string): ThreadDetail {
      const thread = findThread(threadId);
      if (!thread) throw `Thread not found: ${threadId}`;
      return sampleDetail(copyThread(thread));
    },

    restoreWorkspace,

    restoreSnapshot(threadId?: string): RestoreResult {
      return restoreWorkspace(threadId ?? store.threads[0]?.threadId ?? '');
    },

    getDailyBrief(dateIso: string): DailyBrief {
      return sampleBrief(dateIso, store.threads.map(copyThread));
    },

    listTimelineSnapshots(): TimelineSnapshot[] {
      return sampleTimeline(store.loadTime, store.threads);
    },

    sendBriefToOrvane(threadId?: string): string {
      const subject = threadId ?? store.threads[0]?.title;
      const text =
        subject === undefined ? '[TORLU -> Orvane Handoff] Workspace is clear: no open threads.' : HANDOFF_PREFIX + subject;
      env.writeClipboard(text);
      return text;
    },

    wipeLocalHistory(): void {
      store.threads = [];
    },

    exportEncryptedLedger(): string {
      return SAMPLE_EXPORT_PATH;
    },

    askTorlu(): AskAnswer {
      return sampleAnswer(store.threads);
    },

    getMcpStatus(): McpStatus {
      return sampleMcpStatus(store.gatePolicies);
    },

    issuePersonalMcpToken(): string {
      return SAMPLE_PERSONAL_TOKEN;
    },

    startBrowserLogin(provider: string): string {
      return `${CLOUD_BASE_URL}/auth/${encodeURIComponent(provider)}`;
    },

    completePairingCode(): UserSettings {
      throw PAIRING_UNAVAILABLE;
    },

    logoutAccount(): UserSettings {
      store.settings = {
        ...store.settings,
        syncMode: 'local_only',
        accountEmail: '',
        tenantId: '',
        zeroKnowledgeBackup: false,
      };
      return copySettings(store.settings);
    },

    windowToggleMaximize(): boolean {
      return false;
    },

    nothing(): void {},
  };
}

export type DemoCommands = ReturnType<typeof createDemoCommands>;

// The JSON forms of the native records as the pages receive and send them.
// Keys are camelCase exactly as the native writers produce them.

export type CollectorState = 'live' | 'paused' | 'shield';
export const COLLECTOR_STATES: readonly CollectorState[] = ['live', 'paused', 'shield'];
export const isCollectorState = (text: string): text is CollectorState =>
  (COLLECTOR_STATES as readonly string[]).includes(text);

export interface UserSettings {
  onboardingCompleted: boolean;
  capturePausedUntil: number;
  watchedFolders: string[];
  blockedApps: string[];
  blockedDomains: string[];
  briefThreshold: number;
  syncMode: string;
  zeroKnowledgeBackup: boolean;
  accountEmail: string;
  tenantId: string;
  deviceName: string;
  updatedAt: number;
}

export interface ThreadChip {
  label: string;
  kind: 'tab' | 'file' | 'app' | string;
}

export interface WorkThread {
  threadId: string;
  title: string;
  category: string;
  status: string;
  rootGoal: string;
  driftNotes: string;
  summary: string;
  effortScore: number | null;
  stakesScore: number | null;
  priority: number | null;
  stakesBadge: string;
  isHighStakes: boolean;
  windowCount: number;
  locationUris: string[];
  chips: ThreadChip[];
  reasonPills: string[];
  snoozedUntil: number;
  updatedAt: number;
}

export interface WindowItem {
  app: string;
  title: string;
  pathOrProcess: string;
  kind: string;
}

export interface ChromeTab {
  title: string;
  domain: string;
  url: string;
  dirtyForm: boolean;
}

export interface WindowLayoutItem {
  id: string;
  app: string;
  xPct: number;
  yPct: number;
  wPct: number;
  hPct: number;
  active: boolean;
}

export interface ThreadDetail {
  thread: WorkThread;
  verifiedPill: string;
  windowsAndFiles: WindowItem[];
  chromeTabs: ChromeTab[];
  windowLayout: WindowLayoutItem[];
  lastClipboardSnippet: string;
}

/** Whether the shared database opens; while it does not, why (`reason`) and which file (`path`). */
export interface DatabaseStatus {
  available: boolean;
  reason: string;
  path: string;
}

export interface RestoreResult {
  threadId: string;
  restoredCount: number;
  clipboardCopied: boolean;
  summary: string;
}

export interface BriefStats {
  unfinishedHighStakes: number;
  recoveryMinutesSaved: number;
  antiFatigueLabel: string;
  antiFatigueRatio: number;
}

export interface RecapItem {
  threadId: string;
  title: string;
  whereLeftOff: string;
  goalReminder: string;
  timeLabel: string;
  primaryUri: string;
  itemCount: number;
}

export interface HourCadence {
  hourLabel: string;
  events: number;
  intensity: number;
  isPeak: boolean;
}

export interface ClipboardItem {
  id: string;
  sourceApp: string;
  targetApp: string;
  preview: string;
  timestamp: string;
}

export interface DailyBrief {
  dateIso: string;
  dateLabel: string;
  morningReportEnabled: boolean;
  stats: BriefStats;
  recapItems: RecapItem[];
  priorityQueue: WorkThread[];
  hourlyCadence: HourCadence[];
  abandonedClipboard: ClipboardItem[];
}

export interface TimelineSnapshot {
  snapshotId: string;
  snapshotNumber: number;
  timeLabel: string;
  tsUtc: number;
  posPct: number;
  blockWidthPct: number;
  threadId: string;
  threadTitle: string;
  isCheckpoint: boolean;
  windows: string[];
  chromeTabs: string[];
  modifiedFiles: string[];
  uris: string[];
  deltas: string[];
  prevTimeLabel: string;
}

export interface DirectLink {
  label: string;
  uri: string;
  kind: string;
}

export interface AskAnswer {
  headline: string;
  body: string;
  goalReminder: string;
  matchedThreadId: string | null;
  matchedThreadTitle: string | null;
  directLinks: DirectLink[];
  hasExactMatch: boolean;
  source: string | null;
  aiBackend: string | null;
}

export interface GatePolicy {
  requireApprovalExternal: boolean;
  shareActiveThreadOnly: boolean;
  autoRedactSecrets: boolean;
}

export interface McpClient {
  id: string;
  name: string;
  connected: boolean;
  toolCount: number;
  description: string;
  tools: string[];
}

export interface McpStatus {
  daemonPid: number;
  clients: McpClient[];
  policies: GatePolicy;
  lastHandoffMessage: string | null;
}

export interface ExclusionRule {
  id: string;
  label: string;
  policy: string;
  removable: boolean;
}

export interface VaultPolicy {
  privateShield: boolean;
  retentionDays: number;
  cloudSyncEnabled: boolean;
  connectedMcpCount: number;
  sqliteMb: number;
  dpapiBound: boolean;
  redactionChecks: string[];
  exclusions: ExclusionRule[];
  globalHotkey: string;
  launchAtLogin: boolean;
  chromeMv3Paired: boolean;
}

/** The keys a page may change through `update_vault_policy`. */
export type VaultPatch = Partial<
  Pick<
    VaultPolicy,
    'privateShield' | 'retentionDays' | 'cloudSyncEnabled' | 'globalHotkey' | 'launchAtLogin' | 'exclusions'
  >
>;

export interface PrivacyReasonCount {
  reason: string;
  label: string;
  droppedCount: number;
  lastEventUtc: number;
}

export interface PrivacyStats {
  totalBlocked: number;
  reasons: PrivacyReasonCount[];
  blockedApps: string[];
  blockedDomains: string[];
}

export interface CapturePrimitive {
  id: string;
  title: string;
  subtitle: string;
  enabled: boolean;
  recommendedOff: boolean;
}

export interface CollectorHealth {
  state: string;
  cpuPct: number;
  ramMb: number;
  sqliteMb: number;
  eventsCount: number;
  machineName: string;
  version: string;
  pid?: number;
  isActive: boolean;
  isPaused: boolean;
  pausedUntil?: number;
  lastHeartbeatUtc?: number;
  dbPath?: string;
  dbSizeKb?: number;
  openBriefCount?: number;
  weeklyCount?: number;
  totalEvents?: number;
}

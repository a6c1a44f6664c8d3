import type {
  CapturePrimitive,
  CollectorHealth,
  DailyBrief,
  DatabaseStatus,
  McpStatus,
  PrivacyStats,
  ThreadDetail,
  TimelineSnapshot,
  UserSettings,
  VaultPolicy,
  WorkThread,
} from '../records/types';
import { DEFAULT_HEALTH } from './defaultHealth';
import { NO_PENDING_CHOICES, type PendingChoices } from './pendingChoices';

export type Tab = 'focus' | 'briefing' | 'vault' | 'settings';
export type FocusView = 'canvas' | 'detail' | 'timeline';
export type BriefingView = 'report' | 'agents';

export interface Toast {
  msg: string;
  undoThreadId?: string;
}

export interface FrameState {
  activeTab: Tab;
  focusView: FocusView;
  briefingView: BriefingView;
  health: CollectorHealth;
  settings: UserSettings | null;
  privacyStats: PrivacyStats | null;
  vaultPolicy: VaultPolicy | null;
  primitives: CapturePrimitive[];
  threads: WorkThread[];
  detail: ThreadDetail | null;
  /** Why the inspected thread's detail could not be read; the view then offers only the way back. */
  detailFailure: string | null;
  brief: DailyBrief | null;
  snapshots: TimelineSnapshot[];
  mcpStatus: McpStatus | null;
  /** Null until the first read; a database that does not open puts a banner over the views. */
  databaseStatus: DatabaseStatus | null;
  /** The thread (or snapshot) whose restore is running. */
  resumingId: string | null;
  spotlightOpen: boolean;
  tourOpen: boolean;
  tourRuns: number;
  morningReportEnabled: boolean;
  toast: Toast | null;
  /** What went wrong with a browser sign-in; it stays on screen until the user closes it. */
  signInNotice: string | null;
  /** The user's choices whose saves are on their way, shown in place of the stored values. */
  pendingChoices: PendingChoices;
  /** Changes a page before this one had not sent when it went away; shown until the user closes it. */
  notMade: string[];
}

export function initialFrameState(tourRuns: number): FrameState {
  return {
    activeTab: 'focus',
    focusView: 'canvas',
    briefingView: 'report',
    health: DEFAULT_HEALTH,
    settings: null,
    privacyStats: null,
    vaultPolicy: null,
    primitives: [],
    threads: [],
    detail: null,
    detailFailure: null,
    brief: null,
    snapshots: [],
    mcpStatus: null,
    databaseStatus: null,
    resumingId: null,
    spotlightOpen: false,
    tourOpen: false,
    tourRuns,
    morningReportEnabled: true,
    toast: null,
    signInNotice: null,
    pendingChoices: NO_PENDING_CHOICES,
    notMade: [],
  };
}

import type { CommandClient } from '../client/commandClient';
import type {
  CapturePrimitive,
  CollectorHealth,
  DailyBrief,
  DatabaseStatus,
  McpStatus,
  PrivacyStats,
  TimelineSnapshot,
  UserSettings,
  VaultPolicy,
  WorkThread,
} from '../records/types';
import { DEFAULT_HEALTH } from './defaultHealth';

/** One refresh pass's answers, each failed read already replaced by its fixed value. */
export interface RefreshResults {
  health: CollectorHealth;
  settings?: UserSettings;
  privacyStats?: PrivacyStats;
  vaultPolicy?: VaultPolicy;
  primitives: CapturePrimitive[];
  threads: WorkThread[];
  brief?: DailyBrief;
  snapshots: TimelineSnapshot[];
  mcpStatus?: McpStatus;
  morningReportEnabled: boolean;
  databaseStatus?: DatabaseStatus;
}

const orElse = <T,>(read: Promise<T>, fallback: T): Promise<T> => read.catch(() => fallback);
const orNone = <T,>(read: Promise<T>): Promise<T | undefined> => read.catch(() => undefined);

/** Sends the eleven reads together and waits for all; the pass never fails. */
export async function readAll(client: CommandClient, today: string): Promise<RefreshResults> {
  const [health, settings, privacyStats, vaultPolicy, primitives, threads, brief, snapshots, mcpStatus, morning, databaseStatus] =
    await Promise.all([
      orElse(client.getCollectorHealth(), DEFAULT_HEALTH),
      orNone(client.getSettings()),
      orNone(client.getPrivacyStats()),
      orNone(client.getVaultPolicy()),
      orElse(client.getCapturePrimitives(), [] as CapturePrimitive[]),
      orElse(client.listWorkThreads('all'), [] as WorkThread[]),
      orNone(client.getDailyBrief(today)),
      orElse(client.listTimelineSnapshots(today), [] as TimelineSnapshot[]),
      orNone(client.getMcpStatus()),
      orElse(client.getMorningReportPref(), true),
      orNone(client.getDatabaseStatus()),
    ]);
  return {
    health,
    settings,
    privacyStats,
    vaultPolicy,
    primitives,
    threads,
    brief,
    snapshots,
    mcpStatus,
    morningReportEnabled: morning,
    databaseStatus,
  };
}

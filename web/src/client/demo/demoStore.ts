import type {
  CapturePrimitive,
  GatePolicy,
  PrivacyStats,
  UserSettings,
  VaultPolicy,
  WorkThread,
} from '../../records/types';
import { sampleThreads } from './sampleThreads';
import { sampleGatePolicies, samplePrimitives, samplePrivacyStats, sampleSettings, sampleVault } from './sampleVault';

/** The sample records that answer every command while the page runs outside the desktop shell. */
export interface DemoStore {
  loadTime: number;
  collectorState: string;
  threads: WorkThread[];
  primitives: CapturePrimitive[];
  vault: VaultPolicy;
  gatePolicies: GatePolicy;
  settings: UserSettings;
  privacyStats: PrivacyStats;
}

export function createDemoStore(loadTime: number, pageQuery: string): DemoStore {
  return {
    loadTime,
    collectorState: 'live',
    threads: sampleThreads(loadTime),
    primitives: samplePrimitives(),
    vault: sampleVault(),
    gatePolicies: sampleGatePolicies(),
    settings: sampleSettings(loadTime, pageQuery),
    privacyStats: samplePrivacyStats(loadTime),
  };
}

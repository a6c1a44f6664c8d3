import type { CollectorHealth } from '../records/types';

/** Shown before the first health read and whenever it fails. */
export const DEFAULT_HEALTH: CollectorHealth = {
  state: 'live',
  cpuPct: 0.011,
  ramMb: 34.4,
  sqliteMb: 4.9,
  eventsCount: 0,
  machineName: 'This PC',
  version: '2.1.3',
  isActive: true,
  isPaused: false,
};

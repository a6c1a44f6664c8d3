import type { LogoMode } from '../TorluLogo';

export interface DisplayedState {
  state: LogoMode;
  dot: string;
  label: string;
}

/** A pause wins over the collector's own state in the title bar. */
export function displayedState(collectorState: string, isPaused: boolean): DisplayedState {
  const state = isPaused ? 'paused' : collectorState;
  if (state === 'live') return { state: 'live', dot: '#22D3EE', label: 'Live' };
  if (state === 'shield') return { state: 'shield', dot: '#FF6A00', label: 'Shield' };
  return { state: 'paused', dot: '#64748B', label: 'Paused' };
}

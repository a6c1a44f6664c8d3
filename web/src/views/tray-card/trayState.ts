import type { LogoMode } from '../../components/TorluLogo';

export interface TrayStateDisplay {
  dotColour: string;
  word: string;
  logoMode: LogoMode;
}

/** Anything that is neither live nor paused is shown as the shield. */
export function trayStateDisplay(state: string): TrayStateDisplay {
  if (state === 'live') return { dotColour: '#22D3EE', word: 'Watching', logoMode: 'live' };
  if (state === 'paused') return { dotColour: '#64748B', word: 'Paused', logoMode: 'paused' };
  return { dotColour: '#FF6A00', word: 'Shield', logoMode: 'shield' };
}

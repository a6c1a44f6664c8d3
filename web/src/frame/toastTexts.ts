export const STATE_CHANGED_TOAST = 'Account and sync status updated';

export function collectorStateToast(state: string): string {
  if (state === 'live') return 'Watching everything automatically';
  if (state === 'shield') return 'Private Shield enabled';
  return 'Tracking paused';
}

export function pauseToast(minutes: number): string {
  if (minutes === 0) return 'Resumed watching everything';
  if (minutes < 0) return 'Paused until you resume';
  return `Paused for ${minutes} minutes`;
}

export function reopenedToast(count: number, fromSnapshot = false): string {
  const noun = count === 1 ? 'item' : 'items';
  return `Reopened ${count} ${noun}${fromSnapshot ? ' from snapshot' : ''}`;
}

export function signInToast(provider: string): string {
  return `Opened ${provider === 'google' ? 'Google' : 'GitHub'} sign-in in your browser`;
}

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

/** The store's answer for an id that matches no thread: it went away after the list was read. */
const NO_SUCH_THREAD = 'Query returned no rows';

export const WORKSPACE_GONE_TEXT = 'This workspace is no longer there. It was closed or cleared after the list was read.';

export function detailFailureText(error: string): string {
  return error === NO_SUCH_THREAD ? WORKSPACE_GONE_TEXT : `Could not load this workspace: ${error}`;
}

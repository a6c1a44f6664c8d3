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

/** The changes a page left unsent when it went away, told at the next load. */
export function notMadeText(changes: string[]): string {
  const [these, them] = changes.length === 1 ? ['This change was', 'it'] : [`These ${changes.length} changes were`, 'them'];
  return `${these} not made: TORLU was reloaded or closed before it could send ${them}. ${capitalised(changes.join('; '))}. Make ${them} again if you still want ${them}.`;
}

function capitalised(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

/** A web address shows its host alone; a path shows its last component. */
export function shortLocationLabel(uri: string): string {
  if (uri.startsWith('http://') || uri.startsWith('https://')) {
    try {
      return new URL(uri).hostname;
    } catch {
      return uri;
    }
  }
  const last = uri.split('/').join('\\').split('\\').pop() ?? '';
  // A path ending in a separator has no last component worth showing on its own.
  return last || uri;
}

/** Hour and minute of the thread's last update, in the web view's own locale. */
export function threadTimeLabel(updatedAt: number): string {
  return new Date(updatedAt * 1000).toLocaleTimeString([], { hour: '2-digit', minute: '2-digit' });
}

export function restoreLabel(windowCount: number): string {
  return `Restore ${windowCount} ${windowCount === 1 ? 'Item' : 'Items'}`;
}

export const SNOOZE_UNTIL_TOMORROW_HOURS = 16;
export const MAX_RECAP_ROWS = 3;

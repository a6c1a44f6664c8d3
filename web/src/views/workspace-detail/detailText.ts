import type { ThreadDetail, WindowItem } from '../../records/types';

export function updatedAgeLabel(updatedAt: number, now: number): string {
  const age = Math.max(0, now - updatedAt);
  if (age < 90) return 'Updated just now';
  if (age < 3600) return `Updated ${Math.floor(age / 60)}m ago`;
  return `Updated ${Math.floor(age / 3600)}h ago`;
}

/** A local file's path: a drive path on Windows, an absolute path on every other system. */
export function isLocalPath(text: string): boolean {
  return text.includes(':\\') || text.startsWith('/');
}

/** Only local paths and web addresses can be handed to the system opener; process names cannot. */
export function isOpenable(item: Pick<WindowItem, 'pathOrProcess'>): boolean {
  return isLocalPath(item.pathOrProcess) || item.pathOrProcess.startsWith('http');
}

export function itemCount(detail: ThreadDetail): number {
  return detail.windowsAndFiles.length + detail.chromeTabs.length;
}

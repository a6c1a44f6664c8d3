import type { AskAnswer, WorkThread } from '../../records/types';

/** Whole Unix seconds now, the clock the native records use. */
export function unixNow(): number {
  return Math.floor(Date.now() / 1000);
}

function titleKey(title: string): string {
  const cut = title.indexOf(' - ');
  const head = cut === -1 ? title : title.slice(0, cut);
  return (head === '' ? title : head).trim().toLowerCase();
}

/**
 * Threads that share a title before " - " are one piece of work seen through several windows;
 * the list arrives most urgent first, so keeping the first of each key keeps the most urgent.
 */
export function distinctByTitle(threads: WorkThread[]): WorkThread[] {
  const seen = new Set<string>();
  return threads.filter((thread) => {
    const key = titleKey(thread.title);
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

export function relativeAge(updatedAt: number, now: number = unixNow()): string {
  const age = Math.max(0, now - updatedAt);
  if (age < 90) return 'Just now';
  if (age < 3600) return `${Math.floor(age / 60)}m ago`;
  if (age < 86_400) return `${Math.floor(age / 3600)}h ago`;
  return `${Math.floor(age / 86_400)}d ago`;
}

export function isWebAddress(uri: string): boolean {
  return uri.startsWith('http://') || uri.startsWith('https://');
}

export function shortLocationLabel(uri: string): string {
  if (isWebAddress(uri)) {
    let url: URL;
    try {
      url = new URL(uri);
    } catch {
      return uri;
    }
    const path = url.pathname;
    return path === '' || path === '/' ? url.hostname : url.hostname + path.slice(0, 22);
  }
  const pieces = uri.split('/').join('\\').split('\\');
  const last = pieces[pieces.length - 1];
  return last === '' ? uri : last;
}

export function answerSourceLabel(answer: Pick<AskAnswer, 'source' | 'aiBackend'>): string {
  if (answer.source !== 'orvane_cloud_ai') return 'Local Recall';
  return answer.aiBackend === 'aws_gateway' ? 'Orvane Cloud AI · AWS Bedrock' : 'Orvane Cloud AI';
}

export function itemCountLabel(count: number): string {
  return count === 1 ? '1 item' : `${count} items`;
}

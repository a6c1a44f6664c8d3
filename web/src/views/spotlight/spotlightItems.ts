import type { WorkThread } from '../../records/types';

export type SpotlightIcon = 'thread' | 'brief' | 'timeline' | 'shield';

export interface SpotlightItem {
  id: string;
  kind: 'thread' | 'action';
  title: string;
  subtitle: string;
  badge: string;
  icon: SpotlightIcon;
  threadId?: string;
  run?: () => void;
}

export interface SpotlightActions {
  onOpenBrief(): void;
  onOpenTimeline(): void;
  onToggleShield(): void;
}

export const MAX_RESULTS = 6;

export function spotlightBadge(thread: Pick<WorkThread, 'isHighStakes' | 'category'>): string {
  if (thread.isHighStakes) return 'High Priority';
  if (thread.category === 'browser_tabs') return 'Browser';
  if (thread.category === 'local_files') return 'Files';
  if (thread.category === 'engineering') return 'Project';
  return 'Recent';
}

function threadItem(thread: WorkThread): SpotlightItem {
  const chipLabels = thread.chips.map((chip) => chip.label).join(' · ');
  return {
    id: thread.threadId,
    kind: 'thread',
    title: thread.title,
    subtitle: chipLabels || thread.summary,
    badge: spotlightBadge(thread),
    icon: 'thread',
    threadId: thread.threadId,
  };
}

/** Threads first, in the order received, then the three quick actions. */
export function buildSpotlightItems(threads: WorkThread[], collectorState: string, actions: SpotlightActions): SpotlightItem[] {
  return [
    ...threads.map(threadItem),
    {
      id: 'act-brief',
      kind: 'action',
      title: 'Open Daily Recovery Brief',
      subtitle: 'See your highest priority unfinished tasks and hourly focus rhythm',
      badge: 'View',
      icon: 'brief',
      run: actions.onOpenBrief,
    },
    {
      id: 'act-timeline',
      kind: 'action',
      title: "Rewind Today's Session",
      subtitle: 'Browse earlier moments from today to reopen open tabs and files',
      badge: 'Timeline',
      icon: 'timeline',
      run: actions.onOpenTimeline,
    },
    {
      id: 'act-shield',
      kind: 'action',
      title: collectorState === 'shield' ? 'Disable Private Shield' : 'Enable Private Shield',
      subtitle: 'Pause tracking immediately and keep all existing history strictly local',
      badge: 'Privacy',
      icon: 'shield',
      run: actions.onToggleShield,
    },
  ];
}

export function filterSpotlightItems(items: SpotlightItem[], query: string): SpotlightItem[] {
  const q = query.trim().toLowerCase();
  const matching = q
    ? items.filter((item) => `${item.title} ${item.subtitle} ${item.badge}`.toLowerCase().includes(q))
    : items;
  return matching.slice(0, MAX_RESULTS);
}

/** The stored highlight may point past a shorter result list; it then rests on the last result. */
export function highlightedIndex(highlight: number, resultCount: number): number {
  return Math.min(highlight, Math.max(0, resultCount - 1));
}

export function firstActionIndex(results: SpotlightItem[]): number {
  return results.findIndex((item) => item.kind === 'action');
}

import type {
  AskAnswer,
  DailyBrief,
  GatePolicy,
  McpStatus,
  RestoreResult,
  ThreadDetail,
  TimelineSnapshot,
  WorkThread,
} from '../../records/types';

export const SAMPLE_COLLECTOR_PID = 4812;

function displayTime(unixSeconds: number): string {
  return new Date(unixSeconds * 1000).toLocaleTimeString('en-US', { hour: 'numeric', minute: '2-digit' });
}

export function sampleDetail(thread: WorkThread): ThreadDetail {
  return {
    thread: { ...thread },
    verifiedPill: 'Filtered & saved locally',
    windowsAndFiles: [
      { app: 'Code Editor', title: thread.title, pathOrProcess: 'editor.exe', kind: 'accessibility' },
      { app: 'Terminal', title: 'PowerShell 7', pathOrProcess: 'pwsh.exe', kind: 'accessibility' },
      { app: 'File Explorer', title: 'Documents', pathOrProcess: 'C:\\Users\\demo\\Documents', kind: 'filesystem' },
    ],
    chromeTabs: [
      { title: 'Draft review form', domain: 'docs.example.com', url: 'https://docs.example.com/review', dirtyForm: true },
      { title: 'Team notes', domain: 'notes.example.org', url: 'https://notes.example.org/team', dirtyForm: false },
    ],
    windowLayout: [
      { id: 'w1', app: 'Code Editor', xPct: 4, yPct: 8, wPct: 58, hPct: 84, active: true },
      { id: 'w2', app: 'Chrome', xPct: 64, yPct: 8, wPct: 32, hPct: 48, active: false },
      { id: 'w3', app: 'Terminal', xPct: 64, yPct: 59, wPct: 32, hPct: 33, active: false },
    ],
    lastClipboardSnippet: [
      'Copied from Chrome → Code Editor (148 characters)',
      `Window: ${thread.title}`,
      'Text hidden locally for privacy',
    ].join('\n'),
  };
}

export function recoveryText(thread: WorkThread): string {
  return `[TORLU recovery] ${thread.title}\nLocations: ${thread.locationUris.join(', ')}`;
}

export function sampleRestore(threadId: string, thread: WorkThread): RestoreResult {
  return { threadId, restoredCount: thread.windowCount, clipboardCopied: true, summary: recoveryText(thread) };
}

export function sampleBrief(dateIso: string, threads: WorkThread[]): DailyBrief {
  const hours = ['8a', '9a', '10a', '11a', '12p', '1p', '2p', '3p', '4p'];
  const events = [12, 34, 58, 41, 9, 27, 63, 45, 18];
  const peak = Math.max(...events);
  return {
    dateIso,
    dateLabel: dateIso,
    morningReportEnabled: true,
    stats: {
      unfinishedHighStakes: threads.filter((t) => t.isHighStakes).length,
      recoveryMinutesSaved: 42,
      antiFatigueLabel: 'Balanced focus',
      antiFatigueRatio: 0.62,
    },
    recapItems: threads.slice(0, 3).map((t) => ({
      threadId: t.threadId,
      title: t.title,
      whereLeftOff: t.summary,
      goalReminder: t.rootGoal,
      timeLabel: 'Yesterday',
      primaryUri: t.locationUris[0] ?? '',
      itemCount: t.windowCount,
    })),
    priorityQueue: threads.map((t) => ({ ...t })),
    hourlyCadence: hours.map((hourLabel, i) => ({
      hourLabel,
      events: events[i],
      intensity: events[i] / peak,
      isPeak: events[i] === peak,
    })),
    abandonedClipboard: [
      { id: 'evt_demo_clip_1', sourceApp: 'Chrome', targetApp: 'Word', preview: 'Copied 212 characters', timestamp: '4:12 PM' },
      { id: 'evt_demo_clip_2', sourceApp: 'Terminal', targetApp: 'Code Editor', preview: 'Copied 64 characters', timestamp: '5:03 PM' },
    ],
  };
}

const SNAPSHOT_PLAN = [
  { secondsAgo: 8 * 3600, posPct: 12, blockWidthPct: 10, isCheckpoint: true },
  { secondsAgo: 5 * 3600, posPct: 34, blockWidthPct: 12, isCheckpoint: true },
  { secondsAgo: 2.5 * 3600, posPct: 58, blockWidthPct: 14, isCheckpoint: false },
  { secondsAgo: 20 * 60, posPct: 86, blockWidthPct: 12, isCheckpoint: true },
];

/** Four snapshots over the sample threads; none once the history was wiped. */
export function sampleTimeline(loadTime: number, threads: WorkThread[]): TimelineSnapshot[] {
  if (threads.length === 0) return [];
  let previousLabel = displayTime(loadTime - 9 * 3600);
  return SNAPSHOT_PLAN.map((plan, i) => {
    const thread = threads[[0, 1, 2, 0][i] % threads.length];
    const tsUtc = Math.round(loadTime - plan.secondsAgo);
    const timeLabel = displayTime(tsUtc);
    const snapshot: TimelineSnapshot = {
      snapshotId: `snap_00${i + 1}`,
      snapshotNumber: i + 1,
      timeLabel,
      tsUtc,
      posPct: plan.posPct,
      blockWidthPct: plan.blockWidthPct,
      threadId: thread.threadId,
      threadTitle: thread.title,
      isCheckpoint: plan.isCheckpoint,
      windows: [`Code Editor — ${thread.title}`, 'Terminal — PowerShell 7'],
      chromeTabs: thread.chips.filter((c) => c.kind === 'tab').map((c) => c.label),
      modifiedFiles: thread.chips.filter((c) => c.kind === 'file').map((c) => c.label),
      uris: [...thread.locationUris],
      deltas: [i === 0 ? 'Session started' : `Switched to ${thread.title}`],
      prevTimeLabel: previousLabel,
    };
    previousLabel = timeLabel;
    return snapshot;
  });
}

export function sampleAnswer(threads: WorkThread[]): AskAnswer {
  const thread = threads[0];
  if (!thread) {
    return {
      headline: 'Nothing recorded yet',
      body: 'TORLU has no open work to search right now.',
      goalReminder: '',
      matchedThreadId: null,
      matchedThreadTitle: null,
      directLinks: [],
      hasExactMatch: false,
      source: null,
      aiBackend: null,
    };
  }
  return {
    headline: `You left off on "${thread.title}"`,
    body: thread.summary,
    goalReminder: thread.rootGoal,
    matchedThreadId: thread.threadId,
    matchedThreadTitle: thread.title,
    directLinks: thread.locationUris.slice(0, 3).map((uri, i) => ({
      label: thread.chips[i]?.label ?? uri,
      uri,
      kind: thread.chips[i]?.kind ?? 'tab',
    })),
    hasExactMatch: true,
    source: null,
    aiBackend: null,
  };
}

export function sampleMcpStatus(policies: GatePolicy): McpStatus {
  return {
    daemonPid: SAMPLE_COLLECTOR_PID,
    clients: [
      {
        id: 'orvane-v1',
        name: 'Orvane Assistant',
        connected: true,
        toolCount: 3,
        description: 'Reads your prioritized local work threads so you can pick up quickly.',
        tools: ['Search Work', 'Open Loops', 'Resume Workspace'],
      },
      {
        id: 'opencode-cli',
        name: 'Terminal & Editor Hook',
        connected: true,
        toolCount: 3,
        description: 'Links PowerShell 7 and editor activity directly to your active task.',
        tools: ['Shell Checkpoints', 'Active Folder', 'Quick Pin'],
      },
      {
        id: 'kelmor-cf',
        name: 'Encrypted Cloud Sync',
        connected: true,
        toolCount: 2,
        description: 'Optional end-to-end encrypted backup for syncing across your devices.',
        tools: ['Encrypted Batch', 'Remote Recall'],
      },
    ],
    policies: { ...policies },
    lastHandoffMessage: null,
  };
}

import { beforeEach, describe, expect, it } from 'vitest';
import { createDemoCommands, PAIRING_UNAVAILABLE, type DemoCommands } from './demoCommands';
import { createDemoStore, type DemoStore } from './demoStore';

const NOW = 1_800_000_000;

let store: DemoStore;
let demo: DemoCommands;
let notices: string[];
let clipboard: string[];
let tabs: string[];

beforeEach(() => {
  store = createDemoStore(NOW, '');
  notices = [];
  clipboard = [];
  tabs = [];
  demo = createDemoCommands(store, {
    now: () => NOW,
    writeClipboard: (t) => clipboard.push(t),
    openTab: (u) => tabs.push(u),
    notifyCollectorState: (s) => notices.push(s),
  });
});

describe('sample store', () => {
  it('holds one thread per priority band and the capture catalogue in order', () => {
    const priorities = store.threads.map((t) => t.priority ?? 0);
    expect(priorities[0]).toBeGreaterThanOrEqual(65);
    expect(priorities[1]).toBeGreaterThanOrEqual(35);
    expect(priorities[1]).toBeLessThan(65);
    expect(priorities[2]).toBeLessThan(35);
    expect(store.threads.map((t) => t.isHighStakes)).toEqual([true, false, false]);
    expect(store.primitives.map((p) => [p.id, p.enabled])).toEqual([
      ['active_windows', true],
      ['clipboard_history', true],
      ['file_changes', true],
      ['chrome_mv3', true],
      ['focus_cadence', true],
      ['active_call_audio', false],
      ['visual_fallback', false],
    ]);
    const stats = demo.getPrivacyStats();
    expect(stats.totalBlocked).toBe(stats.reasons.reduce((s, r) => s + r.droppedCount, 0));
  });

  it('is not onboarded when the page query holds wizard=1', () => {
    expect(createDemoStore(NOW, '?wizard=1').settings.onboardingCompleted).toBe(false);
    expect(createDemoStore(NOW, '?surface=tray').settings.onboardingCompleted).toBe(true);
  });
});

describe('thread actions', () => {
  it('snoozes, reopens and closes sample threads', () => {
    const [high, mid] = store.threads;
    expect(demo.snoozeThread(high.threadId, 3)).toBe(NOW + 10_800);
    expect(store.threads[0]).toMatchObject({ snoozedUntil: NOW + 10_800, stakesBadge: 'Snoozed', status: 'open' });
    demo.snoozeThread(mid.threadId, 1);
    demo.reopenThread(high.threadId);
    demo.reopenThread(mid.threadId);
    expect(store.threads[0]).toMatchObject({ snoozedUntil: 0, stakesBadge: 'High Priority' });
    expect(store.threads[1].stakesBadge).toBe('Active Project');
    demo.markThreadClosed(mid.threadId);
    expect(demo.listWorkThreads('all').map((t) => t.status)).toEqual(['open', 'closed', 'open']);
    expect(demo.listWorkThreads('high_stakes').map((t) => t.threadId)).toEqual([high.threadId]);
  });

  it('restores a workspace into the clipboard text and counts its windows', () => {
    const thread = store.threads[1];
    const result = demo.restoreWorkspace(thread.threadId);
    expect(result).toEqual({
      threadId: thread.threadId,
      restoredCount: thread.windowCount,
      clipboardCopied: true,
      summary: `[TORLU recovery] ${thread.title}\nLocations: ${thread.locationUris.join(', ')}`,
    });
    expect(clipboard).toEqual([result.summary]);
    expect(demo.restoreSnapshot().threadId).toBe(store.threads[0].threadId);
  });

  it('opens only web addresses in a new tab', () => {
    demo.openSingleUri('C:\\Users\\demo\\a.docx');
    demo.openSingleUri('https://docs.example.com/x');
    demo.openSingleUri('http://intranet.example/y');
    expect(tabs).toEqual(['https://docs.example.com/x', 'http://intranet.example/y']);
  });
});

describe('collector control', () => {
  it.each([
    [0, 'live', 0],
    [-1, 'paused', -1],
    [60, 'paused', NOW + 3600],
  ])('a pause of %i minutes gives %s until %i', (minutes, state, until) => {
    demo.setCapturePaused(minutes);
    expect(store.collectorState).toBe(state);
    expect(store.settings.capturePausedUntil).toBe(until);
    expect(notices).toEqual([state]);
    const health = demo.getCollectorHealth();
    expect(health.state).toBe(state);
    expect(health.isPaused).toBe(state === 'paused');
    expect(health.cpuPct).toBe(state === 'paused' ? 0 : 0.011);
  });

  it('sets the shield through the state and through the vault patch', () => {
    demo.setCollectorState('shield');
    expect(store.vault.privateShield).toBe(true);
    expect(demo.getCollectorHealth()).toMatchObject({ state: 'shield', isActive: true });
    expect(demo.updateVaultPolicy({ privateShield: false, retentionDays: 7 })).toMatchObject({ privateShield: false, retentionDays: 7 });
    expect(store.collectorState).toBe('live');
    demo.updateVaultPolicy({ retentionDays: 14 });
    expect(notices).toEqual(['shield', 'live']);
  });

  it('snoozes as the desktop app does: under 2 hours is one hour', () => {
    const thread = store.threads[0].threadId;
    for (const [hours, seconds] of [
      [4, 14_400],
      [2, 7_200],
      [1, 3_600],
      [0, 3_600],
      [-5, 3_600],
    ]) {
      expect(demo.snoozeThread(thread, hours)).toBe(NOW + seconds);
    }
  });

  it('takes the collector state in any letter case and refuses any other text', () => {
    demo.setCollectorState('PAUSED');
    expect(store.collectorState).toBe('paused');
    expect(store.settings.capturePausedUntil).toBe(-1);
    expect(() => demo.setCollectorState('Observing')).toThrow('Invalid collector state: Observing');
    expect(() => demo.setCollectorState(' live')).toThrow('Invalid collector state:  live');
    expect(store.collectorState).toBe('paused');
    expect(notices).toEqual(['paused']);
  });

  it('counts open brief threads and weekly threads against the threshold', () => {
    expect(demo.getCollectorHealth()).toMatchObject({ openBriefCount: 1, weeklyCount: 1 });
    demo.snoozeThread(store.threads[0].threadId, 2);
    expect(demo.getCollectorHealth()).toMatchObject({ openBriefCount: 0, weeklyCount: 2 });
  });
});

describe('settings and account', () => {
  it('saves the whole record and shares its block lists with the statistics', () => {
    const saved = demo.saveSettings({ ...store.settings, blockedApps: ['game.exe'], blockedDomains: ['bank.example'], updatedAt: 5 });
    expect(saved.updatedAt).toBe(NOW);
    expect(demo.getPrivacyStats()).toMatchObject({ blockedApps: ['game.exe'], blockedDomains: ['bank.example'] });
  });

  it('cannot pair outside the desktop app and logs out to local-only', () => {
    expect(() => demo.completePairingCode()).toThrow(PAIRING_UNAVAILABLE);
    store.settings = { ...store.settings, syncMode: 'pro_cloud', accountEmail: 'user@example.com', tenantId: 't', zeroKnowledgeBackup: true };
    expect(demo.logoutAccount()).toMatchObject({ syncMode: 'local_only', accountEmail: '', tenantId: '', zeroKnowledgeBackup: false });
  });

  it('answers the sign-in address of the provider', () => {
    expect(demo.startBrowserLogin('github')).toMatch(/\/auth\/github$/);
  });
});

describe('sample views', () => {
  it('builds the brief, the timeline and an answer from the sample threads', () => {
    const brief = demo.getDailyBrief('2027-03-04');
    expect(brief).toMatchObject({ dateIso: '2027-03-04', dateLabel: '2027-03-04', morningReportEnabled: true });
    expect(brief.recapItems).toHaveLength(3);
    expect(brief.priorityQueue).toHaveLength(3);
    expect(brief.hourlyCadence.map((h) => h.hourLabel)).toEqual(['8a', '9a', '10a', '11a', '12p', '1p', '2p', '3p', '4p']);

    const timeline = demo.listTimelineSnapshots();
    expect(timeline.map((s) => s.snapshotId)).toEqual(['snap_001', 'snap_002', 'snap_003', 'snap_004']);
    expect(timeline.map((s) => s.threadId)).toEqual([0, 1, 2, 0].map((i) => store.threads[i].threadId));
    expect(timeline.map((s) => s.posPct)).toEqual([12, 34, 58, 86]);
    expect(timeline.slice(1).map((s) => s.prevTimeLabel)).toEqual(timeline.slice(0, 3).map((s) => s.timeLabel));

    const answer = demo.askTorlu();
    expect(answer.headline).toBe(`You left off on "${store.threads[0].title}"`);
    expect(answer.directLinks).toHaveLength(3);
    expect(demo.getThreadDetail('nope').thread.threadId).toBe(store.threads[0].threadId);
  });

  it('keeps working after the history was wiped', () => {
    demo.wipeLocalHistory();
    expect(demo.listWorkThreads('all')).toEqual([]);
    const brief = demo.getDailyBrief('2027-03-04');
    expect(brief.recapItems).toEqual([]);
    expect(brief.priorityQueue).toEqual([]);
    expect(demo.listTimelineSnapshots()).toEqual([]);
    expect(demo.askTorlu()).toMatchObject({ matchedThreadId: null, directLinks: [], hasExactMatch: false });
    expect(demo.restoreWorkspace('thr_demo_pricing')).toMatchObject({ restoredCount: 0, clipboardCopied: false });
    expect(demo.sendBriefToOrvane()).toContain('no open threads');
    expect(() => demo.getThreadDetail('thr_demo_pricing')).toThrow();
    expect(demo.getCollectorHealth()).toMatchObject({ openBriefCount: 0, weeklyCount: 0 });
  });

  it('writes the hand-off text for the given thread or the first title', () => {
    expect(demo.sendBriefToOrvane('thr_x')).toBe('[TORLU -> Orvane Handoff] Approved active brief for thr_x');
    expect(demo.sendBriefToOrvane()).toBe(`[TORLU -> Orvane Handoff] Approved active brief for ${store.threads[0].title}`);
    expect(clipboard).toHaveLength(2);
  });
});

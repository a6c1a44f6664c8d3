import type { Page } from 'playwright-core';
import { describe, expect, inject, it } from 'vitest';
import { freshPagePerTest } from './browser';
import { calls, installFakeShell, nativeReadAnswers, type Invocation } from './fakeShell';

const baseUrl = inject('baseUrl');
const today = new Date().toISOString().slice(0, 10);
const READS: Invocation[] = [
  { cmd: 'get_collector_health', args: {} },
  { cmd: 'get_settings', args: {} },
  { cmd: 'get_privacy_stats', args: {} },
  { cmd: 'get_vault_policy', args: {} },
  { cmd: 'get_capture_primitives', args: {} },
  { cmd: 'list_work_threads', args: { filter: 'all' } },
  { cmd: 'get_daily_brief', args: { dateIso: today } },
  { cmd: 'list_timeline_snapshots', args: { dateIso: today } },
  { cmd: 'get_mcp_status', args: {} },
  { cmd: 'get_morning_report_pref', args: {} },
  { cmd: 'get_database_status', args: {} },
];
// The main page also asks once, at load, for a failed sign-in and a refused tray action it may
// have missed.
const TAKES = ['get_sign_in_notice', 'take_tray_action_refusal'];
const byCommand = (a: Invocation, b: Invocation) => a.cmd.localeCompare(b.cmd);
const reads = (list: Invocation[]) => list.filter((c) => !c.cmd.startsWith('plugin:') && !TAKES.includes(c.cmd)).sort(byCommand);

let page: Page;
freshPagePerTest((opened) => (page = opened));

async function load(path: string, answers = nativeReadAnswers()): Promise<void> {
  await installFakeShell(page, answers, path.includes('tray') ? 'tray-popover' : path.includes('spotlight') ? 'spotlight' : 'main');
  await page.goto(`${baseUrl}${path}`);
  await expect.poll(async () => reads(await calls(page)).length).toBe(READS.length);
}

/** The invocations made after `mark`, once `count` of them arrived. */
async function callsAfter(mark: number, count: number): Promise<Invocation[]> {
  await expect.poll(async () => (await calls(page)).length - mark).toBeGreaterThanOrEqual(count);
  return (await calls(page)).slice(mark);
}

describe('inside the desktop shell', () => {
  it('sends the eleven reads, makes the six subscriptions and asks for a missed sign-in failure and tray refusal on load, and nothing else', async () => {
    await load('/');
    await expect.poll(async () => (await calls(page)).filter((c) => c.cmd === 'plugin:event|listen').length).toBe(6);
    const all = await calls(page);
    expect(reads(all)).toEqual([...READS].sort(byCommand));
    const listens = all.filter((c) => c.cmd === 'plugin:event|listen');
    expect(listens.map((c) => c.args.event).sort()).toEqual([
      'navigate-view',
      'torlu-sign-in-failed',
      'torlu-state-changed',
      'torlu-tray-action-refused',
      'torlu://collector-state',
      'torlu://navigate',
    ]);
    for (const listen of listens) {
      expect(listen.args).toEqual({ event: listen.args.event, target: { kind: 'Any' }, handler: expect.any(Number) });
    }
    expect(all.filter((c) => TAKES.includes(c.cmd)).sort(byCommand)).toEqual(TAKES.map((cmd) => ({ cmd, args: {} })));
    expect(all).toHaveLength(19);
    // The native record is shown as it came: no sample stands in for it.
    expect(await page.locator('[data-view="focus-canvas"]').textContent()).toContain('Watching everything on NATIVE-PC');
  });

  it('re-reads everything and shows the toast when the native state changes', async () => {
    await load('/');
    const mark = (await calls(page)).length;
    await page.evaluate(() => window.__emit('torlu-state-changed', { syncMode: 'pro_cloud' }));
    expect(reads(await callsAfter(mark, READS.length))).toEqual([...READS].sort(byCommand));
    await expect.poll(() => page.getByTestId('toast').textContent()).toBe('Account and sync status updated');
  });

  it('follows navigation events and the collector state without reading', async () => {
    await load('/');
    const mark = (await calls(page)).length;
    await page.evaluate(() => window.__emit('torlu://navigate', 'vault'));
    await expect.poll(() => page.locator('[data-view="privacy-vault"]').count()).toBe(1);
    await page.evaluate(() => window.__emit('navigate-view', 'timeline'));
    await expect.poll(() => page.locator('[data-view="session-timeline"]').count()).toBe(1);
    await page.evaluate(() => window.__emit('navigate-view', 'remembers'));
    await expect.poll(() => page.locator('[data-view="settings"]').count()).toBe(1);
    await page.evaluate(() => window.__emit('torlu://collector-state', 'PAUSED'));
    await expect.poll(() => page.getByTestId('status-label').textContent()).toBe('Paused');
    expect((await calls(page)).slice(mark)).toEqual([]);
  });

  it('sends the status menu and window button commands with their exact arguments', async () => {
    await load('/');
    let mark = (await calls(page)).length;
    await page.getByTitle(/click to Pause or enable Private Shield/).click();
    await page.getByRole('menuitem', { name: 'Pause for 1 hour' }).click();
    const afterPause = await callsAfter(mark, READS.length + 1);
    expect(afterPause[0]).toEqual({ cmd: 'set_capture_paused', args: { minutes: 60 } });
    expect(reads(afterPause.slice(1))).toEqual([...READS].sort(byCommand));
    await expect.poll(() => page.getByTestId('toast').textContent()).toBe('Paused for 60 minutes');

    mark = (await calls(page)).length;
    await page.getByRole('button', { name: 'Minimize' }).click();
    await page.getByRole('button', { name: 'Maximize or Restore' }).click();
    await page.getByRole('button', { name: 'Close' }).click();
    expect(await callsAfter(mark, 3)).toEqual([
      { cmd: 'window_minimize', args: {} },
      { cmd: 'window_toggle_maximize', args: {} },
      { cmd: 'window_close', args: {} },
    ]);
  });

  it('shows an empty native history as empty', async () => {
    await load('/?surface=main', { ...nativeReadAnswers(), list_work_threads: [], list_timeline_snapshots: [] });
    await expect.poll(() => page.locator('[data-view="focus-canvas"]').textContent()).toContain('TORLU is watching quietly');
    await page.getByRole('button', { name: 'Rewind Today' }).click();
    expect(await page.locator('[data-view="session-timeline"]').textContent()).toContain('No session history recorded yet today.');
  });

  it('stores onboarding as completed when the tour finishes', async () => {
    const answers = nativeReadAnswers({ onboarded: false });
    await load('/', { ...answers, save_settings: { ...(answers.get_settings as object), onboardingCompleted: true } });
    const dialog = page.getByRole('dialog', { name: 'TORLU Quick Tour' });
    await expect.poll(() => dialog.count()).toBe(1);
    const mark = (await calls(page)).length;
    await page.getByRole('button', { name: 'Skip tour' }).click();
    const [save] = await callsAfter(mark, 1);
    expect(save.cmd).toBe('save_settings');
    expect(save.args).toEqual({ settings: { ...(answers.get_settings as object), onboardingCompleted: true } });
    await expect.poll(() => dialog.count()).toBe(0);
  });

  it('leads from the tray card and the spotlight window into the main window by route', async () => {
    await load('/?surface=tray');
    let mark = (await calls(page)).length;
    await page.getByRole('button', { name: 'Open TORLU →' }).click();
    await page.getByRole('button', { name: 'Rewind Today' }).click();
    await page.getByRole('button', { name: 'Vault' }).click();
    expect(await callsAfter(mark, 3)).toEqual([
      { cmd: 'open_main_window', args: { route: 'focus' } },
      { cmd: 'open_main_window', args: { route: 'timeline' } },
      { cmd: 'open_main_window', args: { route: 'settings' } },
    ]);

    await load('/?surface=spotlight');
    mark = (await calls(page)).length;
    await page.getByRole('button', { name: 'Open Daily Recovery Brief' }).click();
    expect(await callsAfter(mark, 2)).toEqual([
      { cmd: 'open_main_window', args: { route: 'brief' } },
      { cmd: 'window_close', args: {} },
    ]);
  });
});

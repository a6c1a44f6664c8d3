import { linkSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, inject, it } from 'vitest';
import { CdpPage, listTargets } from './cdp';
import { freePort, launchApp, privateFolders, stop } from './launchTorlu';

const torluPath = inject('torluPath');
const appEnv = inject('appEnv');
const drawing = inject('drawing');

const pause = (milliseconds: number) => new Promise((done) => setTimeout(done, milliseconds));

/**
 * Runs `use` against the main page of an instance of its own, with private folders under a new
 * root and `env` on top of the suite's environment; ends the instance and removes the root after.
 */
async function withOwnInstance(
  env: (root: string) => Record<string, string>,
  use: (main: CdpPage, pid: number, root: string) => Promise<void>,
): Promise<void> {
  const root = mkdtempSync(join(tmpdir(), 'torlu-engine-running-'));
  const port = await freePort();
  const { app } = await launchApp(torluPath, { ...appEnv, ...privateFolders(root), ...env(root) }, port);
  let main: CdpPage | undefined;
  try {
    const target = (await listTargets(port)).find((candidate) => !candidate.url.includes('surface='));
    main = await CdpPage.open(target!);
    await main.waitFor(() => document.querySelector('[data-view]') !== null);
    await use(main, app.pid!, root);
    expect(main.exceptions).toEqual([]);
  } finally {
    main?.close();
    await stop(app);
    rmSync(root, { recursive: true, force: true });
  }
}

/** Context switches so far of each thread of the process: each one is a wake-up. */
function wakeUps(pid: number): Map<string, number> {
  const counts = new Map<string, number>();
  for (const thread of readdirSync(`/proc/${pid}/task`)) {
    try {
      const status = readFileSync(`/proc/${pid}/task/${thread}/status`, 'utf8');
      counts.set(thread, [...status.matchAll(/ctxt_switches:\s+(\d+)/g)].reduce((sum, [, n]) => sum + Number(n), 0));
    } catch {
      // the thread ended meanwhile
    }
  }
  return counts;
}

/** Wake-ups a second of each thread over `seconds`. */
async function wakeUpRates(pid: number, seconds: number): Promise<Map<string, number>> {
  const before = wakeUps(pid);
  await pause(seconds * 1000);
  const rates = new Map<string, number>();
  for (const [thread, count] of wakeUps(pid)) rates.set(thread, (count - (before.get(thread) ?? 0)) / seconds);
  return rates;
}

/** The process ids of the children of `pid`. */
function childrenOf(pid: number): number[] {
  return readdirSync(`/proc/${pid}/task`).flatMap((thread) => {
    try {
      return readFileSync(`/proc/${pid}/task/${thread}/children`, 'utf8').split(/\s+/).filter(Boolean).map(Number);
    } catch {
      return [];
    }
  });
}

describe.runIf(drawing === 'chosen')('an application that keeps running', () => {
  it('costs no wake-ups while an opener stays open after its restore answered', { timeout: 90_000 }, async () => {
    await withOwnInstance(
      (root) => {
        // An xdg-open that waits for the program it started, as in a desktop without an opener
        // of its own: alive long after the restore has its answer.
        const bin = join(root, 'bin');
        mkdirSync(bin);
        writeFileSync(join(bin, 'xdg-open'), '#!/bin/sh\nexec sleep 60 </dev/null >/dev/null 2>&1\n', { mode: 0o755 });
        return { PATH: `${bin}:${appEnv.PATH}` };
      },
      async (main, pid, root) => {
        const file = join(root, 'notes.txt');
        writeFileSync(file, 'notes\n');
        await pause(2000);
        const before = await wakeUpRates(pid, 4);
        await main.call((uri) => window.__TORLU__!.invoke('open_single_uri', { uri }), file);
        const openers = childrenOf(pid).filter((child) => readFileSync(`/proc/${child}/comm`, 'utf8').trim() === 'sleep');
        try {
          expect(openers.length).toBe(1);
          await pause(2000); // the engine's own threads settle after the call
          // The pages' refresh every 15 s wakes the command threads in a burst that may fall in
          // one window; what keeps waking (a wait that polls) shows in both, 5 s apart.
          const first = await wakeUpRates(pid, 3);
          await pause(5000);
          const second = await wakeUpRates(pid, 3);
          const after = new Map([...second].map(([thread, rate]) => [thread, Math.min(rate, first.get(thread) ?? rate)]));
          const busier = [...after]
            .map(([thread, rate]) => ({ thread, more: rate - (before.get(thread) ?? 0) }))
            .filter(({ more }) => more > 5);
          expect(busier).toEqual([]);
        } finally {
          openers.forEach((opener) => process.kill(opener, 'SIGKILL'));
        }
      },
    );
  });

  it('shows a database that stops being one while it runs, and drops the banner once it is back', { timeout: 120_000 }, async () => {
    await withOwnInstance(
      (root) => ({ ORVANE_TORLU_DB: join(root, 'torlu.db') }),
      async (main, _pid, root) => {
        const banner = () => document.querySelector('[data-testid="database-banner"]') !== null;
        const noBanner = () => document.querySelector('[data-testid="database-banner"]') === null;
        const database = join(root, 'torlu.db');
        await main.waitFor(noBanner);

        // Swapped under the app in one step, so that no look finds the name empty meanwhile: the
        // old file is kept under a second name, and its write-ahead log stays beside the new one.
        linkSync(database, join(root, 'good.db'));
        writeFileSync(join(root, 'notes.txt'), `notes, not a database\n${'x'.repeat(4096)}`);
        renameSync(join(root, 'notes.txt'), database);
        await main.waitFor(banner, undefined, 300); // the pages refresh every 15 seconds
        const shown = await main.call(() => ({
          reason: document.querySelector('[data-testid="database-reason"]')?.textContent,
          path: document.querySelector('[data-testid="database-path"]')?.textContent,
        }));
        expect(shown).toEqual({ reason: 'file is not a database', path: database });

        renameSync(join(root, 'good.db'), database);
        await main.waitFor(noBanner, undefined, 300);
      },
    );
  });
});

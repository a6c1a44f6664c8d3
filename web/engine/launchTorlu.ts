import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { TestProject } from 'vitest/node';
import { listTargets, surfaceOf } from './cdp';

declare module 'vitest' {
  export interface ProvidedContext {
    debuggingPort: number;
    screenshotDir: string;
    display: string;
    appPid: number;
    drawing: Drawing;
    /** The program and the environment it runs in, for a second launch or an instance of its own. */
    torluPath: string;
    appEnv: Record<string, string>;
    /** Where the stand-in for `xdg-open` writes each target it is handed, one a line. */
    openerLog: string;
  }
}

/**
 * How the application draws: as it chooses for itself (on this machine, with no graphics device,
 * Qt's software renderer), or through OpenGL, as on a machine with a GPU (`TORLU_ENGINE_DRAWING=opengl`,
 * set the way a user would pick it).
 */
export type Drawing = 'chosen' | 'opengl';
const DRAWING: Drawing = process.env.TORLU_ENGINE_DRAWING === 'opengl' ? 'opengl' : 'chosen';

const BUILD_DIR = resolve(process.env.TORLU_BUILD_DIR ?? fileURLToPath(new URL('../../build', import.meta.url)));
// The seeded history ends now, so today's timeline and brief have something to show.
const SEED = ['--seed', '15', '--events', '3000', '--threads', '40', '--edges', '200'];

export function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address() as { port: number };
      server.close(() => done(port));
    });
  });
}

/** Starts Xvfb on a display number it picks itself and answers that number. */
export function startXvfb(size = '1600x1000'): Promise<{ server: ChildProcess; display: string }> {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${size}x24`, '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  return new Promise((done, fail) => {
    let text = '';
    let errors = '';
    server.stderr?.on('data', (chunk) => (errors += String(chunk)));
    server.stdio[3]?.on('data', (chunk) => {
      text += String(chunk);
      if (text.includes('\n')) done({ server, display: `:${text.trim()}` });
    });
    server.once('error', fail);
    server.once('exit', (code) => fail(new Error(`Xvfb ended with ${code}: ${errors}`)));
  });
}

/** Answers once `child` has printed a line that starts with `word`. */
export function lineFrom(child: ChildProcess, word: string, what: string): Promise<void> {
  return new Promise((done, fail) => {
    let text = '';
    const timer = setTimeout(() => fail(new Error(`${what} never said "${word}": ${text}`)), 60_000);
    child.stdout?.on('data', (chunk) => {
      text += String(chunk);
      if (text.split('\n').some((line) => line.startsWith(word))) {
        clearTimeout(timer);
        done();
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      fail(new Error(`${what} ended with ${code}: ${text}`));
    });
  });
}

export function stop(child: ChildProcess | undefined): Promise<void> {
  if (!child || child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((done) => {
    const force = setTimeout(() => child.kill('SIGKILL'), 10_000);
    child.once('exit', () => {
      clearTimeout(force);
      done();
    });
    child.kill('SIGTERM');
  });
}

/** A home, data, config, cache and runtime folder of its own under `root`, as the environment names them. */
export function privateFolders(root: string): Record<string, string> {
  const folders = Object.fromEntries(
    ['home', 'data', 'config', 'cache', 'runtime'].map((name) => [name, join(root, name)]),
  ) as Record<string, string>;
  Object.values(folders).forEach((folder) => mkdirSync(folder, { recursive: true }));
  chmodSync(folders.runtime, 0o700);
  return {
    HOME: folders.home,
    XDG_DATA_HOME: folders.data,
    XDG_CONFIG_HOME: folders.config,
    XDG_CACHE_HOME: folders.cache,
    XDG_RUNTIME_DIR: folders.runtime,
  };
}

/**
 * Starts `torlu` in `env` and answers it once its web engine offers all three windows' pages on
 * `port`. `log` is handed the tail of what the program wrote on stderr.
 */
export async function launchApp(torlu: string, env: Record<string, string>, port: number): Promise<{ app: ChildProcess; log: () => string }> {
  const app = spawn(torlu, [], { env: { ...env, QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}` }, stdio: ['ignore', 'ignore', 'pipe'] });
  let appLog = '';
  app.stderr?.on('data', (chunk) => (appLog = (appLog + String(chunk)).slice(-4000)));
  const until = Date.now() + 60_000;
  let offered: string[] = [];
  for (;;) {
    if (app.exitCode !== null) throw new Error(`torlu ended with ${app.exitCode}: ${appLog}`);
    const pages = await listTargets(port, 5_000).catch(() => undefined);
    if (pages) offered = pages.map((page) => surfaceOf(page.url));
    if (offered.length >= 3) break;
    if (Date.now() > until) {
      await stop(app);
      throw new Error(`torlu offered only its pages [${offered.join(', ')}] within 60 s: ${appLog}`);
    }
    await new Promise((done) => setTimeout(done, 100));
  }
  return { app, log: () => appLog };
}

/**
 * Runs the real application under its own X server, on a seeded database, with a private home
 * and data folders so that nothing of the user's is read or touched, and its web engine's
 * remote-debugging port open on the loopback address.
 */
export default async function setup(project: TestProject) {
  const torlu = join(BUILD_DIR, 'torlu');
  const seedDb = join(BUILD_DIR, 'seed-db');
  for (const needed of [torlu, seedDb]) {
    if (!existsSync(needed)) throw new Error(`${needed} is missing: build the project first`);
  }
  const root = mkdtempSync(join(tmpdir(), 'torlu-engine-'));
  const folders = privateFolders(root);
  // Files and addresses the pages open go to this stand-in, which notes them and succeeds, so no
  // application of the machine is started.
  const stubs = join(root, 'bin');
  const openerLog = join(root, 'opened.txt');
  mkdirSync(stubs);
  writeFileSync(join(stubs, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${openerLog}'\n`, { mode: 0o755 });
  const database = join(root, 'torlu.db');
  const seeded = spawnSync(seedDb, ['--db', database, ...SEED], { encoding: 'utf8' });
  if (seeded.status !== 0) throw new Error(`seed-db failed: ${seeded.stderr}`);

  const screenshotDir = resolve(process.env.TORLU_ENGINE_SCREENSHOTS ?? join(BUILD_DIR, 'engine-screens'));
  mkdirSync(screenshotDir, { recursive: true });

  const xvfb = await startXvfb();
  // A bare X server has no system tray: this one docks the application's icon at the screen's
  // bottom-right corner, where the tests click it. Debian's own Python, which has the X library installed.
  const trayHost = spawn('/usr/bin/python3', [fileURLToPath(new URL('./trayHost.py', import.meta.url))], {
    env: { PATH: process.env.PATH, DISPLAY: xvfb.display },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  await lineFrom(trayHost, 'ready', 'the tray host');
  const docked = lineFrom(trayHost, 'docked', 'the tray host');
  const port = await freePort();
  const env: Record<string, string> = {
    PATH: `${stubs}:${process.env.PATH ?? ''}`,
    LANG: 'C.UTF-8',
    TZ: 'UTC',
    ...folders,
    ORVANE_TORLU_DB: database,
    DISPLAY: xvfb.display,
    QT_QPA_PLATFORM: 'xcb',
    QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu',
  };
  if (DRAWING === 'opengl') env.QSG_RHI_BACKEND = 'opengl';
  // The web engine's sandbox refuses to start as root.
  if (process.getuid?.() === 0) env.QTWEBENGINE_DISABLE_SANDBOX = '1';
  let app: ChildProcess | undefined;

  const teardown = async () => {
    await stop(app);
    await stop(trayHost);
    await stop(xvfb.server);
    rmSync(root, { recursive: true, force: true });
  };

  try {
    // The three windows' pages are created at start: wait until all of them are offered.
    ({ app } = await launchApp(torlu, env, port));
    await docked;
  } catch (error) {
    await teardown();
    throw error;
  }

  project.provide('debuggingPort', port);
  project.provide('display', xvfb.display);
  project.provide('screenshotDir', screenshotDir);
  project.provide('appPid', app.pid ?? 0);
  project.provide('drawing', DRAWING);
  project.provide('torluPath', torlu);
  project.provide('appEnv', env);
  project.provide('openerLog', openerLog);
  return teardown;
}

import { execFileSync, spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, describe, expect, inject, it } from 'vitest';
import { CdpPage, listTargets } from './cdp';
import { freePort, launchApp, lineFrom, privateFolders, startXvfb, stop } from './launchTorlu';

const drawing = inject('drawing');
const torluPath = inject('torluPath');
const appEnv = inject('appEnv');
const screenshotDir = inject('screenshotDir');
const asRoot = process.getuid?.() === 0;

/** Everything a test started, ended in reverse order after it. */
const started: Array<() => Promise<void> | void> = [];
afterEach(async () => {
  for (const end of started.splice(0).reverse()) await end();
});

function temporaryFolder(name: string): string {
  const root = mkdtempSync(join(tmpdir(), `torlu-engine-${name}-`));
  started.push(() => rmSync(root, { recursive: true, force: true }));
  return root;
}

async function xServer(size: string): Promise<string> {
  const xvfb = await startXvfb(size);
  started.push(() => stop(xvfb.server));
  return xvfb.display;
}

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

/** Runs xdotool's commands on `display`, one after the other. */
const xdotool = (display: string, ...commands: string[]) =>
  execFileSync('xdotool', commands, { env: { ...process.env, DISPLAY: display } });

/** Starts openbox on `display` and answers once it manages the screen (EWMH's check window). */
async function windowManager(display: string): Promise<void> {
  const openbox = spawn('openbox', ['--sm-disable'], { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' });
  started.push(() => stop(openbox));
  const check =
    'from Xlib import display; d = display.Display(); ' +
    'print(d.screen().root.get_full_property(d.intern_atom("_NET_SUPPORTING_WM_CHECK"), 0) is not None)';
  for (let attempt = 0; attempt < 100; attempt++) {
    const answer = spawnSync('/usr/bin/python3', ['-c', check], { env: { ...process.env, DISPLAY: display }, encoding: 'utf8' });
    if (answer.stdout.trim() === 'True') return;
    await sleep(100);
  }
  throw new Error('openbox never took the screen');
}

/** The tray host of the suite on `display`, at the screen's bottom or top right; `docked` settles once the app's icon is in it. */
async function trayAt(display: string, edge: 'bottom' | 'top'): Promise<{ docked: Promise<void> }> {
  const host = spawn('/usr/bin/python3', [fileURLToPath(new URL('./trayHost.py', import.meta.url)), edge], {
    env: { PATH: process.env.PATH, DISPLAY: display },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  started.push(() => stop(host));
  await lineFrom(host, 'ready', 'the tray host');
  const docked = lineFrom(host, 'docked', 'the tray host');
  docked.catch(() => {}); // its failure is seen where it is awaited
  return { docked };
}

/** A launch of the app of its own on `display`, its pages on a debugging port. */
async function appOn(display: string, extra: Record<string, string> = {}): Promise<number> {
  const root = temporaryFolder('wm');
  const port = await freePort();
  const env = { ...appEnv, ...privateFolders(root), ORVANE_TORLU_DB: join(root, 'torlu.db'), DISPLAY: display, ...extra };
  const { app } = await launchApp(torluPath, env, port);
  started.push(() => stop(app));
  return port;
}

async function surfacePage(port: number, surface: 'main' | 'tray' | 'spotlight'): Promise<CdpPage> {
  const target = (await listTargets(port)).find((candidate) =>
    surface === 'main' ? !candidate.url.includes('surface=') : candidate.url.includes(`surface=${surface}`),
  );
  if (!target) throw new Error(`no ${surface} page`);
  const page = await CdpPage.open(target);
  started.push(() => page.close());
  return page;
}

describe('a first start with an empty home, as a user starts it', () => {
  /** The lines the app writes to its terminal in its first seconds and as it ends. */
  async function terminalLines(extra: Record<string, string>): Promise<string[]> {
    const display = await xServer('1600x1000');
    const root = temporaryFolder('start');
    // A user's environment: no platform, drawing or engine switches of the test suite's own.
    const env: Record<string, string> = { PATH: appEnv.PATH, LANG: 'C.UTF-8', ...privateFolders(root), DISPLAY: display, ...extra };
    if (asRoot) env.QTWEBENGINE_DISABLE_SANDBOX = '1';
    const app: ChildProcess = spawn(torluPath, [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let text = '';
    app.stdout?.on('data', (chunk) => (text += String(chunk)));
    app.stderr?.on('data', (chunk) => (text += String(chunk)));
    await sleep(8000);
    expect(app.exitCode).toBeNull();
    await stop(app);
    return text.split('\n').filter((line) => line.trim() !== '');
  }

  const sandboxNotice = asRoot ? ['Sandboxing disabled by user.'] : [];

  it.runIf(drawing === 'chosen')('prints nothing but what a user needs to know', async () => {
    expect(await terminalLines({})).toEqual(sandboxNotice);
  }, 30_000);

  it.runIf(drawing === 'chosen')('names the reason and the path of a database it cannot open', async () => {
    const notes = join(temporaryFolder('notes'), 'f.db');
    writeFileSync(notes, 'shopping list, not a database\n'.repeat(200));
    expect(await terminalLines({ ORVANE_TORLU_DB: notes })).toEqual([
      `TORLU: the database cannot be opened: file is not a database: ${notes}`,
      ...sandboxNotice,
    ]);
  }, 30_000);
});

describe('the main window under a window manager', () => {
  const frame = (main: CdpPage) =>
    main.call(() => ({
      x: window.screenX,
      y: window.screenY,
      width: window.innerWidth,
      height: window.innerHeight,
      availWidth: screen.availWidth,
      availHeight: screen.availHeight,
    }));

  /** Where the window manager has the visible main window (the only one titled so while the popover is hidden). */
  function xGeometry(display: string): { x: number; y: number; width: number; height: number } {
    const id = String(xdotool(display, 'search', '--onlyvisible', '--name', '^TORLU$')).trim().split('\n')[0];
    const shell = String(xdotool(display, 'getwindowgeometry', '--shell', id));
    const value = (name: string) => Number(new RegExp(`^${name}=(-?\\d+)$`, 'm').exec(shell)?.[1]);
    return { x: value('X'), y: value('Y'), width: value('WIDTH'), height: value('HEIGHT') };
  }

  /** A point of the title bar that only drags (no button under it), in screen pixels. The window's
   * place is the window manager's: the page hears of a move late, a maximize's among them. */
  async function emptyTitleBarPoint(main: CdpPage, display: string): Promise<{ x: number; y: number }> {
    const inPage = await main.call(() => {
      const bar = document.querySelector('header')!.getBoundingClientRect();
      const y = bar.top + bar.height / 2;
      // The middle of the widest stretch with nothing but the drag region under the pointer.
      let best = { from: 0, to: -1 };
      let from = -1;
      for (let x = bar.left + 8; x <= bar.right; x += 2) {
        const empty = x < bar.right && document.elementFromPoint(x, y)?.hasAttribute('data-torlu-drag-region') === true;
        if (empty && from < 0) from = x;
        if (!empty && from >= 0) {
          if (x - from > best.to - best.from) best = { from, to: x };
          from = -1;
        }
      }
      return best.to - best.from < 40 ? null : { x: Math.round((best.from + best.to) / 2), y: Math.round(y) };
    });
    if (!inPage) throw new Error('the title bar has no empty part');
    const at = xGeometry(display);
    return { x: at.x + inPage.x, y: at.y + inPage.y };
  }

  async function mainWindowUnderOpenbox(): Promise<{ display: string; main: CdpPage }> {
    const display = await xServer('1600x1000');
    await windowManager(display);
    const port = await appOn(display);
    const main = await surfacePage(port, 'main');
    // A fresh data folder opens the tour over the whole window once the settings are read.
    await main.waitFor(() => document.querySelector('[aria-label="Close Quick Tour"]') !== null);
    await main.call(() => document.querySelector<HTMLElement>('[aria-label="Close Quick Tour"]')!.click());
    await main.waitFor(() => document.querySelector('[aria-label="TORLU Quick Tour"]') === null);
    return { display, main };
  }

  it('resizes from its right edge and its bottom-right and top-right corners, and moves by its title bar', async () => {
    const { display, main } = await mainWindowUnderOpenbox();
    const before = await frame(main);
    const edge = { x: before.x + before.width - 2, y: before.y + Math.round(before.height / 2) };
    xdotool(display, 'mousemove', `${edge.x}`, `${edge.y}`, 'sleep', '0.2', 'mousedown', '1', 'sleep', '0.2',
      'mousemove', `${edge.x + 60}`, `${edge.y}`, 'sleep', '0.2', 'mousemove', `${edge.x + 120}`, `${edge.y}`, 'sleep', '0.3', 'mouseup', '1');
    await main.waitFor((width) => window.innerWidth >= width, before.width + 100);
    const wider = await frame(main);
    expect(wider.height).toBe(before.height);
    expect(wider.x).toBe(before.x);

    const corner = { x: wider.x + wider.width - 2, y: wider.y + wider.height - 2 };
    xdotool(display, 'mousemove', `${corner.x}`, `${corner.y}`, 'sleep', '0.2', 'mousedown', '1', 'sleep', '0.2',
      'mousemove', `${corner.x - 50}`, `${corner.y - 40}`, 'sleep', '0.2', 'mousemove', `${corner.x - 100}`, `${corner.y - 80}`, 'sleep', '0.3', 'mouseup', '1');
    await main.waitFor((height) => window.innerHeight <= height, wider.height - 60);
    const smaller = await frame(main);
    expect(smaller.width).toBeLessThanOrEqual(wider.width - 80);

    // The corner's outermost pixels over the Close button: they resize as the other corners do.
    const low = xGeometry(display);
    const topRight = { x: low.x + low.width - 1, y: low.y + 1 };
    xdotool(display, 'mousemove', `${topRight.x}`, `${topRight.y}`, 'sleep', '0.2', 'mousedown', '1', 'sleep', '0.2',
      'mousemove', `${topRight.x + 30}`, `${topRight.y - 20}`, 'sleep', '0.2', 'mousemove', `${topRight.x + 60}`, `${topRight.y - 40}`, 'sleep', '0.3', 'mouseup', '1');
    await main.waitFor((size) => window.innerWidth >= size.width + 50 && window.innerHeight >= size.height + 30, smaller);
    for (let attempt = 0; attempt < 50 && xGeometry(display).y === low.y; attempt++) await sleep(100);
    const raised = xGeometry(display);
    expect(raised.x).toBe(low.x);
    expect(low.y - raised.y).toBe(raised.height - low.height);

    const placed = xGeometry(display);
    const grip = await emptyTitleBarPoint(main, display);
    xdotool(display, 'mousemove', `${grip.x}`, `${grip.y}`, 'sleep', '0.2', 'mousedown', '1', 'sleep', '0.2',
      'mousemove', `${grip.x - 40}`, `${grip.y + 30}`, 'sleep', '0.2', 'mousemove', `${grip.x - 100}`, `${grip.y + 60}`, 'sleep', '0.3', 'mouseup', '1');
    // The move starts once the pointer has left the press by the drag threshold (here at the
    // first step, 40 px to the left) and follows it from there. The page hears of its window's
    // moves late: the window manager's word is taken.
    for (let attempt = 0; attempt < 50 && xGeometry(display).x === placed.x; attempt++) await sleep(100);
    const moved = xGeometry(display);
    expect([moved.x - placed.x, moved.y - placed.y]).toEqual([-60, 30]);
    expect([moved.width, moved.height]).toEqual([placed.width, placed.height]);
    expect(main.exceptions).toEqual([]);

    // Just inside the corner's band, Close still takes the click: the app ends.
    const close = { x: moved.x + moved.width - 8, y: moved.y + 8 };
    const closeButton = await main.call(
      (at) => document.elementFromPoint(at.x, at.y)?.closest('button')?.getAttribute('aria-label'),
      { x: moved.width - 8, y: 8 },
    );
    expect(closeButton).toBe('Close');
    xdotool(display, 'mousemove', `${close.x}`, `${close.y}`, 'sleep', '0.2', 'click', '1');
    const shown = () => spawnSync('xdotool', ['search', '--onlyvisible', '--name', '^TORLU$'], { env: { ...process.env, DISPLAY: display } }).status === 0;
    for (let attempt = 0; attempt < 100 && shown(); attempt++) await sleep(100);
    expect(shown()).toBe(false);
  });

  it('maximizes on a double click on an empty part of its title bar, and restores on the next', async () => {
    const { display, main } = await mainWindowUnderOpenbox();
    const before = await frame(main);
    const doubleClick = async () => {
      const at = await emptyTitleBarPoint(main, display);
      xdotool(display, 'mousemove', `${at.x}`, `${at.y}`, 'sleep', '0.2', 'click', '--repeat', '2', '--delay', '120', '1');
    };
    await doubleClick();
    await main.waitFor(() => window.innerWidth === screen.availWidth && window.innerHeight === screen.availHeight);
    for (let attempt = 0; attempt < 50 && xGeometry(display).width !== before.availWidth; attempt++) await sleep(100);
    await sleep(600); // past the double-click time, so the next two clicks are a double click of their own
    await doubleClick();
    await main.waitFor((size) => window.innerWidth === size.width && window.innerHeight === size.height, before);
    expect(main.exceptions).toEqual([]);
  });
});

describe('the tray popover at scale 2 under a window manager', () => {
  /** A 3200 x 2000 screen (1600 x 1000 at scale 2) whose 64-pixel tray strip runs along `edge`. */
  it.each(['bottom', 'top'] as const)('opens inside the screen, clear of a tray at the %s', async (edge) => {
    const display = await xServer('3200x2000');
    await windowManager(display);
    const { docked } = await trayAt(display, edge);
    const port = await appOn(display, { QT_SCALE_FACTOR: '2' });
    await docked;
    const tray = await surfacePage(port, 'tray');
    const icon = { x: 3200 - 32, y: edge === 'top' ? 32 : 2000 - 32 };
    xdotool(display, 'mousemove', `${icon.x}`, `${icon.y}`, 'sleep', '0.2', 'click', '1');
    await tray.waitFor(() => document.visibilityState === 'visible');
    // Logical pixels in the page; physical ones on the screen.
    const box = await tray.call(() => ({
      left: window.screenX * 2,
      top: window.screenY * 2,
      right: (window.screenX + window.innerWidth) * 2,
      bottom: (window.screenY + window.innerHeight) * 2,
      size: [window.innerWidth, window.innerHeight],
    }));
    expect(box.size).toEqual([336, 392]);
    expect(box.left).toBeGreaterThanOrEqual(0);
    expect(box.right).toBeLessThanOrEqual(3200);
    // Its right edge by the icon, above a bottom strip or below a top one.
    expect(box.right).toBeGreaterThan(3200 - 64 - 16);
    if (edge === 'top') expect(box.top).toBeGreaterThanOrEqual(64);
    else expect(box.bottom).toBeLessThanOrEqual(2000 - 64);
    expect(box.top).toBeGreaterThanOrEqual(0);
    expect(box.bottom).toBeLessThanOrEqual(2000);
  }, 60_000);
});

describe('the popover and the spotlight on a desktop without a compositing manager', () => {
  /** The colour the app draws where a window would show the desktop but the desktop cannot show through. */
  const FALLBACK = [2, 5, 11];
  type Rect = { x: number; y: number; width: number; height: number };

  /** The pixels of `window` on the X screen as the server holds them (what a user sees, whatever
   * drew them), kept as a PNG to look at; answers the colours found in it outside `card` (window
   * pixels) other than the fallback's, with how often each occurs. */
  function colorsAround(display: string, window: Rect, card: Rect, name: string): Record<string, number> {
    const script = fileURLToPath(new URL('./screenCapture.py', import.meta.url));
    const png = join(screenshotDir, `${name}-${drawing}-x-screen.png`);
    const capture = spawnSync('/usr/bin/python3', [script, ...[window.x, window.y, window.width, window.height].map(String), png], {
      env: { PATH: process.env.PATH, DISPLAY: display },
      maxBuffer: 64 * 1024 * 1024,
    });
    if (capture.status !== 0) throw new Error(`no capture of the screen: ${capture.stderr}`);
    const rgb = capture.stdout;
    const found: Record<string, number> = {};
    for (let y = 0; y < window.height; y++) {
      for (let x = 0; x < window.width; x++) {
        const inCard = x >= card.x && x < card.x + card.width && y >= card.y && y < card.y + card.height;
        if (inCard) continue;
        const at = (y * window.width + x) * 3;
        const pixel = [rgb[at], rgb[at + 1], rgb[at + 2]];
        if (pixel.every((value, channel) => Math.abs(value - FALLBACK[channel]) <= 1)) continue;
        const key = pixel.join(',');
        found[key] = (found[key] ?? 0) + 1;
      }
    }
    return found;
  }

  /** The page's window on the screen and `selector`'s box in it, in pixels of the window. */
  const layoutOf = (page: CdpPage, selector: string) =>
    page.call((selector) => {
      const box = document.querySelector(selector)!.getBoundingClientRect();
      return {
        window: { x: window.screenX, y: window.screenY, width: window.innerWidth, height: window.innerHeight },
        card: { x: box.left, y: box.top, width: box.width, height: box.height },
      };
    }, selector);

  async function appUnderOpenbox(): Promise<{ display: string; port: number }> {
    const display = await xServer('1600x1000');
    await windowManager(display);
    const { docked } = await trayAt(display, 'bottom');
    const port = await appOn(display);
    await docked;
    return { display, port };
  }

  it('draws the popover as its card and the dark fallback around it, no taller than the card needs', async () => {
    const { display, port } = await appUnderOpenbox();
    const tray = await surfacePage(port, 'tray');
    await tray.waitFor(() => document.querySelector('[data-testid="tray-thread-title"]') !== null);
    xdotool(display, 'mousemove', '1568', '968', 'sleep', '0.2', 'click', '1');
    await tray.waitFor(() => document.visibilityState === 'visible');
    await sleep(500); // a frame or two, drawn and on the screen
    const { window: box, card } = await layoutOf(tray, '[data-view="tray-card"]');
    expect([box.width, box.height]).toEqual([336, 392]);
    // The card 8 px in from every edge of its window: nothing of the window but that frame.
    expect(card).toEqual({ x: 8, y: 8, width: 320, height: 376 });
    expect(colorsAround(display, box, card, 'tray-popover')).toEqual({});
    expect(tray.exceptions).toEqual([]);
  }, 60_000);

  it('draws the spotlight’s overlay over the dark fallback', async () => {
    const { display, port } = await appUnderOpenbox();
    const main = await surfacePage(port, 'main');
    await main.waitFor(() => document.querySelector('header') !== null);
    const spotlight = await surfacePage(port, 'spotlight');
    await main.call(() => window.__TORLU__!.invoke('open_spotlight_window', {}));
    await spotlight.waitFor(() => document.visibilityState === 'visible' && document.querySelector('[data-view="spotlight"]') !== null);
    await sleep(500);
    const { window: box, card } = await layoutOf(spotlight, '[data-view="spotlight"]');
    expect([box.width, box.height]).toEqual([700, 520]);
    expect(colorsAround(display, box, card, 'spotlight')).toEqual({});
    expect(spotlight.exceptions).toEqual([]);
  }, 60_000);
});

/** A session bus of its own; answers its address. */
async function sessionBus(): Promise<string> {
  const daemon = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], { stdio: ['ignore', 'pipe', 'ignore'] });
  started.push(() => stop(daemon));
  return new Promise((done, fail) => {
    let text = '';
    daemon.stdout?.on('data', (chunk) => {
      text += String(chunk);
      if (text.includes('\n')) done(text.split('\n')[0].trim());
    });
    daemon.once('exit', (code) => fail(new Error(`dbus-daemon ended with ${code}`)));
  });
}

describe('a desktop whose panel holds the tray’s bus name and never answers', () => {
  it('answers on every page while the panel keeps the tray’s question, and docks its icon after', async () => {
    const address = await sessionBus();
    const panel = spawn('/usr/bin/python3', [fileURLToPath(new URL('./silentPanel.py', import.meta.url))], {
      env: { PATH: process.env.PATH, DBUS_SESSION_BUS_ADDRESS: address },
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    started.push(() => stop(panel));
    const asked = lineFrom(panel, 'asked', 'the silent panel').then(() => Date.now());
    asked.catch(() => {}); // its failure is seen where it is awaited
    await lineFrom(panel, 'ready', 'the silent panel');
    const display = await xServer('1600x1000');
    const { docked } = await trayAt(display, 'bottom');
    const port = await appOn(display, { DBUS_SESSION_BUS_ADDRESS: address });
    const askedAt = await asked;
    // The bus lets the question wait 25 s: a UI thread that waited for it would have let no page
    // answer before then. 20 s is the rest of a start on a busy machine, with room to spare.
    for (const surface of ['main', 'tray', 'spotlight'] as const) {
      const page = await surfacePage(port, surface);
      expect(await page.call(() => 1 + 1)).toBe(2);
      const after = Date.now() - askedAt;
      expect(after, `the ${surface} page answered Runtime.evaluate only ${after} ms after the panel was asked`).toBeLessThan(20_000);
    }
    // The icon still comes, once the bus has given up on the panel.
    await docked;
  }, 120_000);
});

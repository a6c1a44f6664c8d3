import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import { CdpPage, listTargets } from './cdp';
import { listChecks, parseCss } from './cssRules';
import { findUnsupported } from './findUnsupported';
import { freePort, launchApp, privateFolders, stop } from './launchTorlu';

const port = inject('debuggingPort');
const screenshotDir = inject('screenshotDir');
const display = inject('display');
const appPid = inject('appPid');
const drawing = inject('drawing');
const torluPath = inject('torluPath');
const appEnv = inject('appEnv');
const openerLog = inject('openerLog');

/** The middle of the 64 px tray in the bottom-right corner of the 1600 x 1000 screen. */
const TRAY_ICON = { x: 1568, y: 968 };
/** The popover opens up and to the left of the click: its width (336 px) left of it, and its height
 * (392 px) and a 48 px gap above it. */
const POPOVER_CORNER = { x: TRAY_ICON.x - 336, y: TRAY_ICON.y - 440 };

type Surface = 'main' | 'spotlight' | 'tray';
const pages = new Map<Surface, CdpPage>();

async function page(surface: Surface): Promise<CdpPage> {
  const open = pages.get(surface);
  if (open) return open;
  const targets = await listTargets(port);
  const target = targets.find((candidate) =>
    surface === 'main' ? !candidate.url.includes('surface=') : candidate.url.includes(`surface=${surface}`),
  );
  if (!target) throw new Error(`no page for the ${surface} window among ${targets.map((t) => t.url).join(', ')}`);
  const opened = await CdpPage.open(target);
  pages.set(surface, opened);
  return opened;
}

/** Presses one key in the page, as the keyboard would: to whatever holds the focus. */
async function press(target: CdpPage, key: string, code = key, keyCode = 0): Promise<void> {
  for (const type of ['rawKeyDown', 'keyUp']) {
    await target.send('Input.dispatchKeyEvent', { type, key, code, windowsVirtualKeyCode: keyCode });
  }
}

const clickTrayIcon = () =>
  execFileSync('xdotool', ['mousemove', String(TRAY_ICON.x), String(TRAY_ICON.y), 'click', '1'], {
    env: { ...process.env, DISPLAY: display },
  });

async function keepScreenshot(from: CdpPage, name: string): Promise<void> {
  writeFileSync(join(screenshotDir, `${name}.png`), await from.screenshot());
}

/** Clicks the first element matching `selector` whose text is `text` (any text when empty). */
function click(main: CdpPage, selector: string, text = ''): Promise<void> {
  return main.call(
    ({ selector, text }) => {
      const found = Array.from(document.querySelectorAll<HTMLElement>(selector)).find(
        (element) => text === '' || element.textContent?.trim() === text,
      );
      if (!found) throw new Error(`nothing to click at ${selector} "${text}"`);
      found.click();
    },
    { selector, text },
  );
}

const viewShown = (view: string) => document.querySelector(`[data-view="${view}"]`) !== null;

/** Drawn on the CPU (llvmpipe, or no WebGL at all), the page turns its backdrop blurs off. */
const drawnInSoftware = () => document.documentElement.getAttribute('data-torlu-renderer') === 'software';

/** Where every switch on the page draws its knob: pixels from the track's left edge. */
function knobOffsets(): Array<{ label: string; on: boolean; offset: number }> {
  return Array.from(document.querySelectorAll('[role="switch"]')).flatMap((control) => {
    const knob = control.querySelector('[data-testid="switch-knob"]');
    if (!knob?.parentElement) return [];
    return [
      {
        label: control.getAttribute('aria-label') ?? '',
        on: control.getAttribute('aria-checked') === 'true',
        offset: Math.round(knob.getBoundingClientRect().left - knob.parentElement.getBoundingClientRect().left),
      },
    ];
  });
}

/** The clicks that lead from anywhere in the main window to each view. */
const ROUTES: Array<[string, Array<[string, string]>]> = [
  ['focus-canvas', []],
  ['workspace-detail', [['[data-view="focus-canvas"] button.text-\\[20px\\]', '']]],
  ['session-timeline', [['button', 'Rewind Today']]],
  ['morning-report', [['[data-tab="briefing"]', ''], ['button', 'Morning Report']]],
  ['ai-assistants', [['[data-tab="briefing"]', ''], ['button', 'AI Assistants']]],
  ['privacy-vault', [['[data-tab="vault"]', '']]],
  ['settings', [['button[aria-label="Settings"]', '']]],
];

async function showView(main: CdpPage, view: string): Promise<void> {
  const route = ROUTES.find(([name]) => name === view);
  if (!route) throw new Error(`no route to ${view}`);
  await click(main, '[data-tab="focus"]');
  for (const [selector, text] of route[1]) await click(main, selector, text);
  await main.waitFor(viewShown, view);
}

beforeAll(async () => {
  const main = await page('main');
  await main.waitFor(() => document.querySelector('header') !== null && document.querySelector('[data-view]') !== null);
  // The tour opens on the first run of a fresh data folder; it is visited on its own below.
  await main.call(() => {
    const close = document.querySelector<HTMLElement>('[aria-label="Close Quick Tour"]');
    close?.click();
  });
});

afterAll(() => {
  for (const opened of pages.values()) opened.close();
});

describe('the shell’s own engine', () => {
  it('is the engine the application ships with, which lacks what the checks below look for', async () => {
    const main = await page('main');
    const agent = await main.call(() => navigator.userAgent);
    expect(agent).toMatch(/QtWebEngine\/6\.\d/);
    // A stylesheet with three features the engine has no support for: the checker finds each.
    const sample = '.a{translate:20px 0}@media (width>=1024px){.b{color:red}}.c{color:lab(50% 0 0)}.d{color:#fff}';
    const failures = await main.call(findUnsupported, listChecks(parseCss(sample)));
    expect(failures).toEqual(['.a {translate:20px 0}', '@media (width>=1024px)', '.c {color:lab(50% 0 0)}']);
  });

  it('accepts every at-rule, selector and declaration of the built stylesheet', async () => {
    const main = await page('main');
    const href = await main.call(() => document.querySelector<HTMLLinkElement>('link[rel="stylesheet"]')?.href ?? '');
    expect(href).toMatch(/\.css$/);
    const css = await main.resourceText(href);
    const checks = listChecks(parseCss(css));
    expect(checks.filter((check) => check.kind === 'selector').length).toBeGreaterThan(200);
    expect(await main.call(findUnsupported, checks)).toEqual([]);
  });
});

describe('the main window on a seeded database', () => {
  it.each(ROUTES.map(([view]) => view))('shows %s without a script error', async (view) => {
    const main = await page('main');
    await showView(main, view);
    await keepScreenshot(main, `main-${view}`);
    expect(main.exceptions).toEqual([]);
  });

  it('draws the knob of every switch 20 px further right when it is on', async () => {
    const main = await page('main');
    const seen: Array<{ label: string; on: boolean; offset: number }> = [];
    for (const view of ['privacy-vault', 'settings', 'morning-report', 'ai-assistants']) {
      await showView(main, view);
      await main.waitFor(() => document.querySelector('[role="switch"]') !== null);
      seen.push(...(await main.call(knobOffsets)));
    }
    expect(seen.filter((entry) => entry.on).length).toBeGreaterThan(0);
    expect(seen.filter((entry) => entry.offset !== (entry.on ? 22 : 2))).toEqual([]);
  });

  it('opens the files of a workspace from their detail rows, by this system’s own paths', async () => {
    const main = await page('main');
    // The first workspace on the canvas with a file on disk among its rows (a browser-only one has
    // none; events also name files moved or deleted since, which seed-db leaves missing).
    const inspectable = '[data-view="focus-canvas"] button.text-\\[20px\\], [data-testid="side-card"] button.truncate, [data-testid="earlier-card"]';
    type Row = { path: string; enabled: boolean; icon: boolean };
    let files: Row[] = [];
    let present: Row[] = [];
    for (let index = 0; present.length === 0; index++) {
      await showView(main, 'focus-canvas');
      const count = await main.call((selector) => document.querySelectorAll(selector).length, inspectable);
      if (index >= count) throw new Error(`none of the ${count} workspaces on the canvas lists a file on disk`);
      await main.call(({ selector, index }) => document.querySelectorAll<HTMLElement>(selector)[index].click(), {
        selector: inspectable,
        index,
      });
      await main.waitFor(() => document.querySelector('[data-testid="detail-age"]') !== null);
      const rows: Row[] = await main.call(() =>
        Array.from(document.querySelectorAll<HTMLButtonElement>('[data-testid="detail-item"]')).map((row) => ({
          path: row.querySelector('.font-mono-telemetry.truncate')?.textContent ?? '',
          enabled: !row.disabled,
          icon: row.querySelector('[data-testid="open-icon"]') !== null,
        })),
      );
      files = rows.filter((row) => row.path.startsWith('/'));
      present = files.filter((row) => existsSync(row.path));
    }
    expect(files.every((row) => row.enabled && row.icon)).toBe(true);
    await keepScreenshot(main, 'main-workspace-detail-files');

    await main.call((path) => {
      const rows = Array.from(document.querySelectorAll<HTMLButtonElement>('[data-testid="detail-item"]'));
      rows.find((row) => row.textContent?.includes(path))?.click();
    }, present[0].path);
    await main.waitFor((text) => (document.querySelector('[data-testid="toast"]')?.textContent ?? '') === text, 'Opened item');
    expect(readFileSync(openerLog, 'utf8').split('\n')).toContain(present[0].path);
  });

  it('holds the keyboard inside the Quick Tour', async () => {
    const main = await page('main');
    await click(main, '[data-tab="focus"]');
    await click(main, 'button[title="Interactive 4-step walkthrough"]');
    await main.waitFor(() => document.querySelector('[aria-label="TORLU Quick Tour"]')?.contains(document.activeElement) === true);
    expect(await main.call(() => (document.querySelector('[data-testid="tour-background"]') as HTMLElement).inert)).toBe(true);
    // Its full-window overlay is the costliest blur of all to draw on the CPU.
    await main.waitFor(drawnInSoftware);
    expect(await main.call(() => getComputedStyle(document.querySelector('.torlu-tour-overlay')!).backdropFilter)).toBe('none');
    // Nothing of the page behind shows through the dialog: its own surface is opaque there.
    expect(await main.call(() => getComputedStyle(document.querySelector('[aria-label="TORLU Quick Tour"]')!).backgroundColor)).toBe(
      'rgb(11, 17, 30)',
    );
    await keepScreenshot(main, 'main-quick-tour');
    await click(main, '[aria-label="Close Quick Tour"]');
    await main.waitFor(() => document.querySelector('[aria-label="TORLU Quick Tour"]') === null);
  });
});

describe('pages drawn without a GPU, as under this X server', () => {
  it('blur nothing behind the glass surfaces, which keep their tint, and remember that', async () => {
    const main = await page('main');
    await main.waitFor(drawnInSoftware);
    const seen: Array<{ glass: number; blurred: string[]; tints: string[] }> = [];
    for (const view of ['focus-canvas', 'morning-report', 'privacy-vault']) {
      await showView(main, view);
      seen.push(
        await main.call(() => {
          const glass = Array.from(document.querySelectorAll('.torlu-card-glass'));
          return {
            glass: glass.length,
            blurred: Array.from(document.querySelectorAll('*'))
              .filter((element) => getComputedStyle(element).backdropFilter !== 'none')
              .map((element) => `${element.tagName} ${element.className}`),
            tints: [...new Set(glass.map((element) => getComputedStyle(element).backgroundColor))],
          };
        }),
      );
    }
    expect(seen.every((entry) => entry.glass > 0)).toBe(true);
    expect(seen.flatMap((entry) => entry.blurred)).toEqual([]);
    expect([...new Set(seen.flatMap((entry) => entry.tints))]).toEqual(['rgba(11, 17, 30, 0.82)']);
    expect(await main.call(() => localStorage.getItem('torlu_renderer_kind'))).toBe('software');
  });

  it.each(['spotlight', 'tray'] as const)('find the same in the %s window’s page', async (surface) => {
    await (await page(surface)).waitFor(drawnInSoftware);
  });
});

describe('the spotlight and tray windows', () => {
  it('keeps the spotlight footer inside its 700 x 520 window', async () => {
    const main = await page('main');
    await main.call(() => window.__TORLU__!.invoke('open_spotlight_window', {}));
    const spotlight = await page('spotlight');
    await spotlight.waitFor(() => document.visibilityState === 'visible' && window.innerHeight === 520);
    await spotlight.waitFor(() => document.querySelectorAll('[data-view="spotlight"] button').length > 0);
    const layout = await spotlight.call(() => {
      const box = (id: string) => document.querySelector(`[data-testid="${id}"]`)!.getBoundingClientRect();
      return {
        width: window.innerWidth,
        height: window.innerHeight,
        footerBottom: box('spotlight-footer').bottom,
        resultsBottom: box('spotlight-results').bottom,
        footerTop: box('spotlight-footer').top,
      };
    });
    expect([layout.width, layout.height]).toEqual([700, 520]);
    expect(layout.footerBottom).toBeLessThanOrEqual(520);
    expect(layout.resultsBottom).toBeLessThanOrEqual(layout.footerTop);
    await keepScreenshot(spotlight, 'spotlight-window');
    expect(spotlight.exceptions).toEqual([]);
  });

  it('scrolls the keyboard highlight into view above the footer', async () => {
    const spotlight = await page('spotlight');
    await spotlight.waitFor(() => document.activeElement?.tagName === 'INPUT');
    const overflowing = await spotlight.call(() => {
      const list = document.querySelector('[data-testid="spotlight-results"]')!;
      return list.scrollHeight > list.clientHeight;
    });
    expect(overflowing).toBe(true);
    const rows = await spotlight.call(() => document.querySelectorAll('[data-testid="spotlight-results"] button').length);
    expect(rows).toBeGreaterThan(5);
    const seen: Array<{ index: number; inside: boolean }> = [];
    for (let step = 1; step < rows; step++) {
      await press(spotlight, 'ArrowDown', 'ArrowDown', 40);
      seen.push(
        await spotlight.call(() => {
          const list = document.querySelector('[data-testid="spotlight-results"]')!.getBoundingClientRect();
          const rows = Array.from(document.querySelectorAll('[data-testid="spotlight-results"] button'));
          const index = rows.findIndex((row) => row.getAttribute('data-highlighted') === 'true');
          const row = rows[index].getBoundingClientRect();
          return { index, inside: row.top >= list.top - 1 && row.bottom <= list.bottom + 1 };
        }),
      );
    }
    expect(seen).toEqual(Array.from({ length: rows - 1 }, (_, step) => ({ index: step + 1, inside: true })));
    await keepScreenshot(spotlight, 'spotlight-window-scrolled');
    await press(spotlight, 'Escape', 'Escape', 27);
    await spotlight.waitFor(() => document.visibilityState === 'hidden');
  });

  it('opens the tray card from a click on the tray icon, inside its 336 x 392 window', async () => {
    clickTrayIcon();
    const tray = await page('tray');
    await tray.waitFor(() => document.visibilityState === 'visible');
    await tray.waitFor(viewShown, 'tray-card');
    await tray.waitFor(() => document.querySelector('[data-testid="tray-thread-title"]')?.textContent !== '');
    const layout = await tray.call(() => {
      const card = document.querySelector('[data-view="tray-card"]')!.getBoundingClientRect();
      return {
        window: [window.innerWidth, window.innerHeight, window.screenX, window.screenY],
        fits: card.bottom <= window.innerHeight && card.right <= window.innerWidth && card.height > 200,
      };
    });
    expect(layout).toEqual({ window: [336, 392, POPOVER_CORNER.x, POPOVER_CORNER.y], fits: true });
    await keepScreenshot(tray, 'tray-window');
    expect(tray.exceptions).toEqual([]);

    // A second click on the icon hides the popover again.
    clickTrayIcon();
    await tray.waitFor(() => document.visibilityState === 'hidden');
  });

  it('hides the tray popover on Escape and when another window takes the focus', async () => {
    const tray = await page('tray');
    clickTrayIcon();
    await tray.waitFor(() => document.visibilityState === 'visible' && document.hasFocus());
    // On the keyboard: a key sent through the debugging port gives the page the focus again
    // after the popover hid, which no keyboard does.
    execFileSync('xdotool', ['key', 'Escape'], { env: { ...process.env, DISPLAY: display } });
    await tray.waitFor(() => document.visibilityState === 'hidden');

    await new Promise((done) => setTimeout(done, 600));
    clickTrayIcon();
    await tray.waitFor(() => document.visibilityState === 'visible' && document.hasFocus());
    const main = await page('main');
    await main.call(() => window.__TORLU__!.invoke('open_spotlight_window', {}));
    await tray.waitFor(() => document.visibilityState === 'hidden');
    const spotlight = await page('spotlight');
    await spotlight.waitFor(() => document.visibilityState === 'visible');
    await press(spotlight, 'Escape', 'Escape', 27);
    await spotlight.waitFor(() => document.visibilityState === 'hidden');
    expect(tray.exceptions).toEqual([]);
  });

  /** The processes `pid` started, and theirs: the web engine's helpers, the pages' renderer among them. */
  function descendantsOf(pid: number): number[] {
    const parents = new Map<number, number>();
    for (const name of readdirSync('/proc').filter((entry) => /^\d+$/.test(entry))) {
      try {
        const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
        parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
      } catch {
        // ended meanwhile
      }
    }
    const found: number[] = [];
    const walk = (parent: number) => {
      for (const [child, itsParent] of parents) {
        if (itsParent === parent) {
          found.push(child);
          walk(child);
        }
      }
    };
    walk(pid);
    return found;
  }

  /** How the two clicks reach the app: as sent; with the app held while they are sent, so it sees
   * both at once as a busy app does (it hides the popover and shows it again while Qt still counts
   * the hidden window as the focus window, and before the page has said it lost the focus); or
   * with its pages held a while longer too, so the page's word on losing the focus comes only
   * after the popover was shown again and took the focus. */
  type Delivery = 'as sent' | 'app held' | 'pages held';

  /** Two clicks on the icon `gap` ms apart, the first hiding the popover and the second showing it again. */
  async function hideAndShowAgain(gap: number, delivery: Delivery): Promise<void> {
    const pages = delivery === 'pages held' ? descendantsOf(appPid) : [];
    const held = delivery === 'as sent' ? [] : [...pages, appPid];
    held.forEach((pid) => process.kill(pid, 'SIGSTOP'));
    try {
      execFileSync('xdotool', ['mousemove', String(TRAY_ICON.x), String(TRAY_ICON.y), 'click', '1', 'sleep', String(gap / 1000), 'click', '1'], {
        env: { ...process.env, DISPLAY: display },
      });
    } finally {
      if (held.length > 0) process.kill(appPid, 'SIGCONT');
      if (pages.length > 0) await new Promise((done) => setTimeout(done, 600));
      pages.forEach((pid) => process.kill(pid, 'SIGCONT'));
    }
  }

  it('gives the focus to a popover shown 30 to 100 ms after the click that hid it', { timeout: 180_000 }, async () => {
    const tray = await page('tray');
    const spotlight = await page('spotlight');
    const main = await page('main');
    await new Promise((done) => setTimeout(done, 600)); // clear of the previous test's dismissal
    clickTrayIcon();
    // The page counts its hidings, so the state it had before the clicks is never taken for the
    // one after them.
    await tray.call(() => {
      const counted = window as unknown as { hidings?: number };
      if (counted.hidings !== undefined) return;
      counted.hidings = 0;
      document.addEventListener('visibilitychange', () => {
        if (document.visibilityState === 'hidden') counted.hidings! += 1;
      });
    });
    const hidings = () => tray.call(() => (window as unknown as { hidings: number }).hidings);
    const deliveries: Delivery[] = ['as sent', 'app held', 'pages held'];
    const rounds = deliveries.flatMap((delivery) => [30, 60, 100].map((gap) => `${gap} ms, ${delivery}`));
    const seen: string[] = [];
    for (const round of rounds) {
      const [gap, delivery] = [Number.parseInt(round, 10), round.slice(round.indexOf(', ') + 2) as Delivery];
      await tray.waitFor(() => document.visibilityState === 'visible' && document.hasFocus());
      const before = await hidings();
      await hideAndShowAgain(gap, delivery);
      try {
        await tray.waitFor(
          (before) => (window as unknown as { hidings: number }).hidings > before && document.visibilityState === 'visible' && document.hasFocus(),
          before,
          50,
        );
        seen.push(`${round}: focused`);
      } catch {
        seen.push(`${round}: ${await tray.call(() => `${document.visibilityState}, ${document.hasFocus() ? 'focused' : 'not focused'}`)}`);
        break;
      }
      // It hears of losing the focus again: another window taking it hides the popover.
      await main.call(() => window.__TORLU__!.invoke('open_spotlight_window', {}));
      await tray.waitFor(() => document.visibilityState === 'hidden');
      await spotlight.waitFor(() => document.visibilityState === 'visible');
      await press(spotlight, 'Escape', 'Escape', 27);
      await spotlight.waitFor(() => document.visibilityState === 'hidden');
      await new Promise((done) => setTimeout(done, 600));
      clickTrayIcon();
    }
    expect(seen).toEqual(rounds.map((round) => `${round}: focused`));
    await tray.waitFor(() => document.visibilityState === 'visible' && document.hasFocus());
    clickTrayIcon();
    await tray.waitFor(() => document.visibilityState === 'hidden');
    expect(tray.exceptions).toEqual([]);
  });
});

describe('the windows, as a desktop application’s', () => {
  /** The popups (menus) shown on the screen, as the X server has them: windows kept from the
   * window manager, tooltips left out. */
  function openMenus(): number {
    const count =
      'from Xlib import X, display\n' +
      'd = display.Display(); kind = d.intern_atom("_NET_WM_WINDOW_TYPE"); tip = d.intern_atom("_NET_WM_WINDOW_TYPE_TOOLTIP")\n' +
      'shown = [w for w in d.screen().root.query_tree().children if w.get_attributes().map_state == X.IsViewable]\n' +
      'popups = [w for w in shown if w.get_attributes().override_redirect]\n' +
      'print(sum(1 for w in popups if tip not in list(getattr(w.get_full_property(kind, 0), "value", []))))\n';
    const answer = spawnSync('/usr/bin/python3', ['-c', count], { env: { PATH: process.env.PATH, DISPLAY: display }, encoding: 'utf8' });
    if (answer.status !== 0) throw new Error(`no list of the screen's windows: ${answer.stderr}`);
    return Number(answer.stdout.trim());
  }

  /** Where the middle of the first element matching `selector` is on the screen. */
  const onScreen = (target: CdpPage, selector: string) =>
    target.call((selector) => {
      const box = document.querySelector(selector)!.getBoundingClientRect();
      return { x: Math.round(window.screenX + box.left + box.width / 2), y: Math.round(window.screenY + box.top + box.height / 2) };
    }, selector);

  const rightClick = (at: { x: number; y: number }) =>
    execFileSync('xdotool', ['mousemove', String(at.x), String(at.y), 'sleep', '0.2', 'click', '3'], { env: { ...process.env, DISPLAY: display } });

  async function menusAfter(expected: number): Promise<number> {
    for (let attempt = 0; attempt < 50 && openMenus() !== expected; attempt++) await new Promise((done) => setTimeout(done, 100));
    return openMenus();
  }

  it('offer no engine menu on a right-click, and a text field its editing menu', async () => {
    const main = await page('main');
    await main.call(() => window.__TORLU__!.invoke('open_main_window', {}));
    await showView(main, 'focus-canvas');
    await main.call(() => {
      const heard = window as unknown as { contextMenus?: string[] };
      heard.contextMenus = [];
      document.addEventListener('contextmenu', (event) => heard.contextMenus!.push((event.target as Element).tagName));
    });
    expect(openMenus()).toBe(0);

    rightClick(await onScreen(main, '[data-view="focus-canvas"]'));
    await main.waitFor(() => (window as unknown as { contextMenus: string[] }).contextMenus.length === 1);
    // Given the time a menu takes to show, none does.
    await new Promise((done) => setTimeout(done, 1000));
    expect(openMenus()).toBe(0);

    rightClick(await onScreen(main, '[data-view="focus-canvas"] input'));
    await main.waitFor(() => (window as unknown as { contextMenus: string[] }).contextMenus.length === 2);
    expect(await menusAfter(1)).toBe(1);
    execFileSync('xdotool', ['key', 'Escape'], { env: { ...process.env, DISPLAY: display } });
    expect(await menusAfter(0)).toBe(0);
    expect(await main.call(() => (window as unknown as { contextMenus: string[] }).contextMenus)).toEqual([
      expect.any(String),
      'INPUT',
    ]);
    expect(main.exceptions).toEqual([]);
  });

  it('reload and go back on no key, nor when a page asks', async () => {
    const main = await page('main');
    await main.call(() => window.__TORLU__!.invoke('open_main_window', {}));
    await main.waitFor(() => document.hasFocus());
    // Gone with the document, should it be loaded again.
    await main.call(() => ((window as unknown as { sameDocument: boolean }).sameDocument = true));
    for (const key of ['F5', 'ctrl+r', 'ctrl+shift+r', 'alt+Left', 'alt+Right', 'BackSpace']) {
      execFileSync('xdotool', ['key', key], { env: { ...process.env, DISPLAY: display } });
    }
    await main.call(() => location.reload());
    await main.call(() => location.assign(location.href));
    await new Promise((done) => setTimeout(done, 1500));
    expect(await main.call(() => (window as unknown as { sameDocument?: boolean }).sameDocument)).toBe(true);
    expect(await main.call(() => document.querySelector('[data-view]') !== null)).toBe(true);
    expect(main.exceptions).toEqual([]);
  });
});

describe('a collector policy file that does not parse', () => {
  it('shows each refused change where it was asked for, and leaves the file as it is', async () => {
    const policy = join(appEnv.XDG_DATA_HOME, 'OrvaneTorlu', 'collector-policy.json');
    const before = existsSync(policy) ? readFileSync(policy) : null;
    const broken = '{"collector_state": "live",\n';
    writeFileSync(policy, broken);
    try {
      const main = await page('main');
      await showView(main, 'privacy-vault');
      await click(main, '[data-source] [role="switch"]');
      await main.waitFor((path) => (document.querySelector('[data-testid="toast"]')?.textContent ?? '').includes(path), policy);

      // A click just after the popover hid itself counts as the click that hid it.
      await new Promise((done) => setTimeout(done, 600));
      clickTrayIcon();
      const tray = await page('tray');
      await tray.waitFor(() => document.visibilityState === 'visible');
      const word = await tray.call(() => document.querySelector('[data-testid="tray-state"]')?.textContent);
      // The middle link of the card: "Pause", or "Resume" while paused.
      await tray.call(() => {
        const links = Array.from(document.querySelectorAll('button')).filter((b) => ['Pause', 'Resume'].includes(b.textContent?.trim() ?? ''));
        links[links.length - 1].click();
      });
      await tray.waitFor((path) => (document.querySelector('[data-testid="tray-refusal"]')?.textContent ?? '').includes(path), policy);
      expect(await tray.call(() => document.querySelector('[data-testid="tray-state"]')?.textContent)).toBe(word);
      // The refusal takes room from the card's parts, never pushes its last button out of the window.
      const lastBottom = await tray.call(() => {
        const buttons = Array.from(document.querySelectorAll('[data-view="tray-card"] button'));
        return buttons[buttons.length - 1].getBoundingClientRect().bottom <= window.innerHeight;
      });
      expect(lastBottom).toBe(true);
      await keepScreenshot(tray, 'tray-window-refused');
      expect(readFileSync(policy, 'utf8')).toBe(broken);
      expect(tray.exceptions).toEqual([]);
      clickTrayIcon();
      await tray.waitFor(() => document.visibilityState === 'hidden');
    } finally {
      if (before === null) rmSync(policy, { force: true });
      else writeFileSync(policy, before);
    }
  });
});

describe('a browser sign-in that fails', () => {
  it('brings the main window forward with the error, not only to the log', async () => {
    const main = await page('main');
    await main.call(() => window.__TORLU__!.invoke('window_minimize', {}));
    // The browser hands the link to a second launch, which passes it to the running one.
    // A well-formed callback, but no sign-in of this installation is waiting for it.
    const callback = `orvane-torlu://auth/callback?code=${'c'.repeat(43)}&state=${'s'.repeat(43)}`;
    const launched = spawnSync(torluPath, [callback], {
      env: appEnv,
      encoding: 'utf8',
      timeout: 30_000,
    });
    expect(launched.status).toBe(0);
    await main.waitFor(
      (text) => (document.querySelector('[data-testid="sign-in-notice-text"]')?.textContent ?? '') === text,
      'Sign-in failed: Start sign-in from TORLU Desktop first',
    );
    await main.waitFor(() => document.visibilityState === 'visible');
    await keepScreenshot(main, 'main-sign-in-failed');
    expect(main.exceptions).toEqual([]);
  });
});

describe('a database that cannot be opened', () => {
  it('shows a banner over the views with the reason and the path, in an instance of its own', async () => {
    const root = mkdtempSync(join(tmpdir(), 'torlu-engine-nodb-'));
    const blocked = join(root, 'torlu.db');
    mkdirSync(blocked); // a folder where the database file should be
    const port = await freePort();
    const { app } = await launchApp(torluPath, { ...appEnv, ...privateFolders(root), ORVANE_TORLU_DB: blocked }, port);
    const opened: CdpPage[] = [];
    try {
      const target = (await listTargets(port)).find((candidate) => !candidate.url.includes('surface='));
      const main = await CdpPage.open(target!);
      opened.push(main);
      await main.waitFor(() => document.querySelector('[data-testid="database-banner"]') !== null);
      const banner = await main.call(() => ({
        reason: document.querySelector('[data-testid="database-reason"]')?.textContent,
        path: document.querySelector('[data-testid="database-path"]')?.textContent,
        aboveViews:
          document.querySelector('[data-testid="database-banner"]')!.getBoundingClientRect().bottom <=
          document.querySelector('main')!.getBoundingClientRect().top,
      }));
      expect(banner).toEqual({ reason: 'unable to open database file', path: blocked, aboveViews: true });
      await main.call(() => document.querySelector<HTMLElement>('[aria-label="Close Quick Tour"]')?.click());
      await keepScreenshot(main, 'main-database-unavailable');
      expect(main.exceptions).toEqual([]);
    } finally {
      opened.forEach((cdp) => cdp.close());
      await stop(app);
      rmSync(root, { recursive: true, force: true });
    }
  });
});

describe('drawing without a graphics device', () => {
  /** OpenGL's driver as Mesa gives it without a GPU, and the LLVM it compiles shaders with (the GL
   * loaders themselves are linked in either way, and small). */
  const openGlLibraries = () =>
    readFileSync(`/proc/${appPid}/maps`, 'utf8')
      .split('\n')
      .map((line) => line.split(/\s+/)[5] ?? '')
      .filter((file) => /\/libLLVM[^/]*\.so|_dri\.so|libgallium/.test(file));
  const graphicsDevice =
    existsSync('/dev/nvidiactl') ||
    (existsSync('/dev/dri') && readdirSync('/dev/dri').some((name) => /^(card|renderD)/.test(name)));

  it.runIf(drawing === 'chosen' && !graphicsDevice)('never loads OpenGL, every window having been shown', () => {
    expect([...new Set(openGlLibraries())]).toEqual([]);
  });

  it.runIf(drawing === 'opengl')('draws through OpenGL when the user asks for it', () => {
    expect(openGlLibraries().length).toBeGreaterThan(0);
  });
});

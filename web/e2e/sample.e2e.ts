import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, inject, it } from 'vitest';
import { freshPagePerTest, screenshot } from './browser';
import { listFiles } from './distServer';

const baseUrl = inject('baseUrl');
let page: Page;
freshPagePerTest(
  (opened) => (page = opened),
  // Each test starts from a fresh origin storage.
  async (session) => {
    const cleaner = await session.context.newPage();
    await cleaner.goto(`${baseUrl}/favicon.ico`);
    await cleaner.evaluate(() => localStorage.clear());
    await cleaner.close();
  },
);

const statusButton = () => page.getByTitle(/click to Pause or enable Private Shield/);
const tab = (id: string) => page.locator(`nav[aria-label="Primary Navigation"] [data-tab="${id}"]`);
const view = (name: string) => page.locator(`[data-view="${name}"]`);

describe('build output', () => {
  it('holds exactly the page, one script, one stylesheet, the icon and seven fonts', () => {
    const files = listFiles(inject('distRoot'));
    expect(files.filter((f) => /^\/assets\/index-[\w-]{8}\.js$/.test(f))).toHaveLength(1);
    expect(files.filter((f) => /^\/assets\/index-[\w-]{8}\.css$/.test(f))).toHaveLength(1);
    const fonts = files.filter((f) => f.endsWith('.woff2')).map((f) => f.replace(/-[\w-]{8}\.woff2$/, ''));
    expect(fonts).toEqual([
      '/assets/jetbrains-mono-latin-400-normal',
      '/assets/jetbrains-mono-latin-500-normal',
      '/assets/jetbrains-mono-latin-600-normal',
      '/assets/plus-jakarta-sans-latin-400-normal',
      '/assets/plus-jakarta-sans-latin-500-normal',
      '/assets/plus-jakarta-sans-latin-600-normal',
      '/assets/plus-jakarta-sans-latin-700-normal',
    ]);
    expect(files).toHaveLength(11);
    expect(files).toContain('/index.html');
    expect(files).toContain('/favicon.ico');
  });

  it('ships an icon file with PNG images of 16, 32, 48, 128 and 256 pixels', () => {
    const icon = readFileSync(join(inject('distRoot'), 'favicon.ico'));
    expect([icon.readUInt16LE(0), icon.readUInt16LE(2)]).toEqual([0, 1]);
    const images = Array.from({ length: icon.readUInt16LE(4) }, (_, i) => {
      const entry = 6 + 16 * i;
      const offset = icon.readUInt32LE(entry + 12);
      const png = icon.subarray(offset, offset + icon.readUInt32LE(entry + 8));
      // A size of 256 is written as 0 in the directory; the PNG header holds the real one.
      return {
        listed: icon.readUInt8(entry) || 256,
        width: png.readUInt32BE(16),
        height: png.readUInt32BE(20),
        signature: png.subarray(1, 4).toString(),
      };
    });
    expect(images).toEqual(
      [16, 32, 48, 128, 256].map((size) => ({ listed: size, width: size, height: size, signature: 'PNG' })),
    );
  });
});

describe('main window on sample data', () => {
  it('renders the frame, opens the Morning Report once a day, and switches tabs', async () => {
    await page.goto(`${baseUrl}/`);
    await expect.poll(() => view('morning-report').count()).toBe(1);
    expect(await page.title()).toBe('TORLU');
    expect(await page.locator('[data-testid="brief-count"]').textContent()).toBe('3');
    expect(await page.evaluate(() => localStorage.getItem('torlu_last_morning_brief_date'))).toBe(
      new Date().toISOString().slice(0, 10),
    );
    expect(await page.locator('[data-testid="toast"]').count()).toBe(0);
    expect(await page.evaluate(() => document.fonts.check('12px "Plus Jakarta Sans"'))).toBe(true);

    await tab('focus').click();
    await expect.poll(() => view('focus-canvas').textContent()).toContain('Watching everything on DEMO-WORKSTATION');
    await screenshot(page, 'main-focus');

    await page.reload();
    await expect.poll(() => view('focus-canvas').count()).toBe(1);

    await tab('vault').click();
    await expect.poll(() => view('privacy-vault').count()).toBe(1);
    await page.getByTitle('Settings').click();
    await expect.poll(() => view('settings').count()).toBe(1);
    await page.getByTitle('Settings').click();
    await expect.poll(() => view('focus-canvas').count()).toBe(1);
    await tab('briefing').click();
    await page.getByRole('button', { name: 'AI Assistants' }).click();
    await expect.poll(() => view('ai-assistants').locator('[data-client]').count()).toBe(3);
    await screenshot(page, 'main-briefing-agents');

    await page.getByTitle('TORLU', { exact: true }).click();
    await expect.poll(() => view('focus-canvas').count()).toBe(1);
    await page.getByText('Checkout service timeout fix').click();
    await expect.poll(() => view('workspace-detail').textContent()).toContain('Checkout service timeout fix');
  });

  it('changes the collector state from the status menu', async () => {
    await page.goto(`${baseUrl}/?surface=main`);
    const label = page.getByTestId('status-label');
    await expect.poll(() => label.textContent()).toBe('Live');

    await statusButton().click();
    await page.getByRole('menuitem', { name: 'Enable Private Shield' }).click();
    await expect.poll(() => label.textContent()).toBe('Shield');
    await expect.poll(() => page.getByTestId('toast').textContent()).toContain('Private Shield enabled');
    expect(await page.locator('svg[data-logo-mode="shield"]').count()).toBe(1);

    await statusButton().click();
    await page.getByRole('menuitem', { name: 'Pause for 1 hour' }).click();
    await expect.poll(() => label.textContent()).toBe('Paused');
    await expect.poll(() => page.getByTestId('toast').textContent()).toContain('Paused for 60 minutes');
    await screenshot(page, 'main-paused');

    await statusButton().click();
    expect(await page.getByRole('menuitem').allTextContents()).toEqual([
      'Resume Watching',
      'Pause for 1 hour',
      'Pause until I resume',
      'Enable Private Shield',
    ]);
    await page.getByRole('menuitem', { name: 'Resume Watching' }).click();
    await expect.poll(() => label.textContent()).toBe('Live');
    await expect.poll(() => page.getByTestId('toast').textContent()).toContain('Watching everything automatically');
  });

  it('runs the Quick Tour on first use and counts its runs', async () => {
    await page.goto(`${baseUrl}/?wizard=1`);
    const dialog = page.getByRole('dialog', { name: 'TORLU Quick Tour' });
    await expect.poll(() => dialog.count()).toBe(1);
    expect(await view('focus-canvas').count()).toBe(1);
    await screenshot(page, 'main-tour-step1');
    for (const title of ['Lost in the sauce? Just ask TORLU', 'A 30-second recap every morning', 'Private on this PC by default']) {
      await page.getByRole('button', { name: 'Next' }).click();
      expect(await dialog.getByRole('heading').textContent()).toBe(title);
    }
    await page.getByRole('button', { name: 'Start Using TORLU' }).click();
    await expect.poll(() => dialog.count()).toBe(0);
    expect(await page.evaluate(() => localStorage.getItem('torlu_tour_runs'))).toBe('1');

    const pill = page.getByTitle('Interactive 4-step walkthrough');
    await pill.click();
    expect(await dialog.getByRole('heading').textContent()).toBe('TORLU watches everything automatically');
    await page.getByRole('button', { name: 'Skip tour' }).click();
    await expect.poll(() => dialog.count()).toBe(0);
    expect(await page.evaluate(() => localStorage.getItem('torlu_tour_runs'))).toBe('2');
    expect(await pill.count()).toBe(0);
  });

  it('toggles the spotlight overlay with Ctrl+K only on the page without a surface', async () => {
    const overlay = page.getByRole('dialog', { name: 'Spotlight Recall' });
    await page.goto(`${baseUrl}/`);
    await expect.poll(() => page.locator('header').count()).toBe(1);
    await page.keyboard.press('Control+k');
    await expect.poll(() => overlay.count()).toBe(1);
    await screenshot(page, 'main-spotlight-overlay');
    await page.keyboard.press('Control+Shift+K');
    await expect.poll(() => overlay.count()).toBe(0);

    await page.goto(`${baseUrl}/?surface=main`);
    await expect.poll(() => view('focus-canvas').count()).toBe(1);
    await page.keyboard.press('Control+k');
    await page.waitForTimeout(200);
    expect(await overlay.count()).toBe(0);
  });

  it('shows the Quick Tour pill label only from 768 px on', async () => {
    await page.setViewportSize({ width: 760, height: 600 });
    await page.goto(`${baseUrl}/?surface=main`);
    const label = page.getByTitle('Interactive 4-step walkthrough').getByText('Quick Tour');
    await expect.poll(() => label.isVisible()).toBe(false);
    await page.setViewportSize({ width: 900, height: 600 });
    await expect.poll(() => label.isVisible()).toBe(true);
  });
});

describe('tray and spotlight surfaces on sample data', () => {
  const transparent = () =>
    page.evaluate(() =>
      [document.documentElement, document.body, document.getElementById('root')!].map(
        (el) => getComputedStyle(el).backgroundColor,
      ),
    );

  it('shows only the tray card on a transparent page', async () => {
    await page.setViewportSize({ width: 336, height: 392 });
    await page.goto(`${baseUrl}/?surface=tray`);
    await expect.poll(() => page.getByTestId('tray-state').textContent()).toBe('Watching');
    expect(await page.locator('header').count()).toBe(0);
    expect(await transparent()).toEqual(['rgba(0, 0, 0, 0)', 'rgba(0, 0, 0, 0)', 'rgba(0, 0, 0, 0)']);
    expect(await view('tray-card').textContent()).toContain('Q3 pricing proposal for Harbor Lane');
    await page.getByRole('button', { name: 'Shield' }).click();
    await expect.poll(() => page.getByTestId('tray-state').textContent()).toBe('Shield');
    await screenshot(page, 'surface-tray', true);
  });

  it('shows the spotlight panel open on a transparent page', async () => {
    await page.setViewportSize({ width: 700, height: 520 });
    await page.goto(`${baseUrl}/?surface=spotlight`);
    await expect.poll(() => page.getByRole('dialog', { name: 'Spotlight Recall' }).count()).toBe(1);
    expect(await transparent()).toEqual(['rgba(0, 0, 0, 0)', 'rgba(0, 0, 0, 0)', 'rgba(0, 0, 0, 0)']);
    await screenshot(page, 'surface-spotlight', true);
    await page.keyboard.press('Control+k');
    expect(await page.getByRole('dialog', { name: 'Spotlight Recall' }).count()).toBe(1);
  });
});

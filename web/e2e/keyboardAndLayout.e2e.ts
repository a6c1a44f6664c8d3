import type { Page } from 'playwright-core';
import { describe, expect, inject, it } from 'vitest';
import { freshPagePerTest } from './browser';
import { installFakeShell, nativeReadAnswers } from './fakeShell';

const baseUrl = inject('baseUrl');
let page: Page;
freshPagePerTest((opened) => (page = opened));

const tab = (id: string) =>
  id === 'settings'
    ? page.getByRole('button', { name: 'Settings', exact: true })
    : page.locator(`nav[aria-label="Primary Navigation"] [data-tab="${id}"]`);
const tourDialog = () => page.getByRole('dialog', { name: 'TORLU Quick Tour' });
const focusedText = () => page.evaluate(() => document.activeElement?.textContent?.trim() ?? '');
const focusedInTour = () =>
  page.evaluate(() => document.querySelector('[aria-label="TORLU Quick Tour"]')?.contains(document.activeElement) ?? false);

/**
 * Tabs through the whole page and answers, for every control that took the focus, whether a ring
 * of at least 2 px is drawn around it (or around the framed row of a bare field).
 */
async function focusRings(presses: number): Promise<Array<{ control: string; ring: boolean }>> {
  const seen: Array<{ control: string; ring: boolean }> = [];
  for (let i = 0; i < presses; i++) {
    await page.keyboard.press('Tab');
    seen.push(
      await page.evaluate(() => {
        const active = document.activeElement as HTMLElement | null;
        if (!active || active === document.body) return { control: 'body', ring: true };
        const ringed = (element: Element) => {
          const style = getComputedStyle(element);
          return style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2;
        };
        const row = active.closest('.torlu-field-row');
        const control = active.getAttribute('aria-label') ?? active.textContent?.trim() ?? active.tagName;
        return { control: `${active.tagName} ${control}`.slice(0, 60), ring: ringed(active) || (row !== null && ringed(row)) };
      }),
    );
  }
  return seen;
}

describe('keyboard', () => {
  it('holds the focus inside the Quick Tour, keeps the page behind it inert, and skips it on Escape', async () => {
    await page.goto(`${baseUrl}/?wizard=1`);
    await expect.poll(() => tourDialog().count()).toBe(1);
    await expect.poll(focusedInTour).toBe(true);
    expect(await page.getByTestId('tour-background').evaluate((element) => (element as HTMLElement).inert)).toBe(true);

    // Close, Skip tour and Next, then round again: Tab never leaves the dialog.
    const order: string[] = [];
    for (let i = 0; i < 7; i++) {
      await page.keyboard.press('Tab');
      expect(await focusedInTour()).toBe(true);
      order.push(await focusedText());
    }
    expect(order.slice(0, 3)).toEqual(['', 'Skip tour', 'Next']);
    expect(order.slice(3, 6)).toEqual(order.slice(0, 3));
    // From the first control, Shift+Tab goes round to the last.
    expect(await focusedText()).toBe('');
    await page.keyboard.press('Shift+Tab');
    expect(await focusedText()).toBe('Next');

    // Next replaces Skip by Back and, on the last step, Next by Start: the focus stays in the dialog.
    for (let i = 0; i < 3; i++) await page.keyboard.press('Enter');
    expect(await focusedText()).toBe('Start Using TORLU');
    await page.keyboard.press('Escape');
    await expect.poll(() => tourDialog().count()).toBe(0);
    expect(await page.evaluate(() => localStorage.getItem('torlu_tour_runs'))).toBe('1');
    expect(await page.getByTestId('tour-background').evaluate((element) => (element as HTMLElement).inert)).toBe(false);
  });

  it('moves through the status menu with the arrow keys and gives the focus back on Escape', async () => {
    await page.goto(`${baseUrl}/?surface=main`);
    const button = page.getByTitle(/click to Pause or enable Private Shield/);
    await button.focus();
    await page.keyboard.press('ArrowDown');
    expect(await focusedText()).toBe('Pause for 1 hour');
    await page.keyboard.press('ArrowDown');
    expect(await focusedText()).toBe('Pause until I resume');
    await page.keyboard.press('ArrowDown');
    expect(await focusedText()).toBe('Enable Private Shield');
    await page.keyboard.press('ArrowDown');
    expect(await focusedText()).toBe('Pause for 1 hour');
    await page.keyboard.press('ArrowUp');
    expect(await focusedText()).toBe('Enable Private Shield');
    await page.keyboard.press('Escape');
    expect(await page.getByRole('menu').count()).toBe(0);
    expect(await button.evaluate((element) => element === document.activeElement)).toBe(true);

    await page.keyboard.press('ArrowUp');
    expect(await focusedText()).toBe('Enable Private Shield');
    await page.keyboard.press('Enter');
    await expect.poll(() => page.getByTestId('status-label').textContent()).toBe('Shield');
  });

  it.each([
    ['focus', 40],
    ['briefing', 40],
    ['vault', 60],
    ['settings', 50],
  ])('draws a focus ring on every control of the %s tab', async (id, presses) => {
    await page.goto(`${baseUrl}/?surface=main`);
    await tab(id).click();
    const seen = await focusRings(presses);
    expect(new Set(seen.map((entry) => entry.control)).size).toBeGreaterThan(8);
    expect(seen.filter((entry) => !entry.ring)).toEqual([]);
  });

  it('draws the ring of the window buttons inside the window, where its edges cannot cut it', async () => {
    await page.goto(`${baseUrl}/?surface=main`);
    const rings: Array<{ control: string; inside: boolean }> = [];
    for (const name of ['Minimize', 'Maximize or Restore', 'Close']) {
      const button = page.getByRole('button', { name, exact: true });
      await button.focus();
      await page.keyboard.press('Shift+Tab');
      await page.keyboard.press('Tab');
      rings.push(
        await button.evaluate((element, control) => {
          const style = getComputedStyle(element);
          const reach = parseFloat(style.outlineOffset) + parseFloat(style.outlineWidth);
          const box = element.getBoundingClientRect();
          const inside =
            element === document.activeElement &&
            style.outlineStyle === 'solid' &&
            box.top - reach >= 0 &&
            box.left - reach >= 0 &&
            box.right + reach <= window.innerWidth &&
            box.bottom + reach <= window.innerHeight;
          return { control, inside };
        }, name),
      );
    }
    expect(rings).toEqual(['Minimize', 'Maximize or Restore', 'Close'].map((control) => ({ control, inside: true })));
  });

  it('rings the timeline scrubber and reads the snapshot time in its value text', async () => {
    await page.goto(`${baseUrl}/?surface=main`);
    await page.getByRole('button', { name: 'Rewind Today' }).click();
    const scrubber = page.getByRole('slider', { name: 'Session Timeline Scrubber' });
    await scrubber.focus();
    await page.keyboard.press('ArrowLeft');
    const label = (await page.getByTestId('playhead-label').textContent()) ?? '';
    const [time, position] = label.split(' · ');
    expect(await scrubber.getAttribute('aria-valuetext')).toBe(`${time}, ${position}`);
    expect(await scrubber.evaluate((element) => getComputedStyle(element).outlineStyle)).toBe('solid');
    // The checkpoint dot of the selected block is drawn above the playhead running through it.
    const dotOnTop = await page.evaluate(() => {
      const dot = document.querySelector('[aria-pressed="true"] [data-testid="checkpoint-dot"]');
      if (!dot) return null;
      const box = dot.getBoundingClientRect();
      return document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2) === dot;
    });
    expect(dotOnTop).not.toBe(false);
  });
});

describe('layout and feedback', () => {
  it('keeps the spotlight footer inside the 700 x 520 window and scrolls the results instead', async () => {
    await page.setViewportSize({ width: 700, height: 520 });
    await page.goto(`${baseUrl}/?surface=spotlight`);
    const footer = page.getByTestId('spotlight-footer');
    await expect.poll(() => footer.count()).toBe(1);
    const box = await footer.boundingBox();
    expect(box!.y + box!.height).toBeLessThanOrEqual(520);
    const results = await page.getByTestId('spotlight-results').boundingBox();
    expect(results!.y + results!.height).toBeLessThanOrEqual(box!.y);
  });

  it('wraps the signed-out cloud sentence in Settings at the smallest window', async () => {
    await page.setViewportSize({ width: 960, height: 640 });
    await page.goto(`${baseUrl}/?surface=main`);
    await page.getByRole('button', { name: 'Settings' }).click();
    const sentence = page.getByText('Sign in for Orvane Cloud AI answers and encrypted sync');
    expect(await sentence.evaluate((element) => element.scrollWidth <= element.clientWidth)).toBe(true);
  });

  it('keeps Copy Setup disabled while there is no configuration text', async () => {
    await installFakeShell(page, nativeReadAnswers());
    await page.goto(`${baseUrl}/?surface=main`);
    await tab('briefing').click();
    await page.getByRole('button', { name: 'AI Assistants' }).click();
    const copy = page.getByRole('button', { name: 'Copy Setup' });
    await expect.poll(() => copy.count()).toBe(1);
    expect(await copy.isDisabled()).toBe(true);
    expect(await page.getByTestId('toast').count()).toBe(0);
  });
});

import type { Page } from 'playwright-core';
import { describe, expect, inject, it } from 'vitest';
import { freshPagePerTest, screenshot } from './browser';

const baseUrl = inject('baseUrl');
let page: Page;
freshPagePerTest((opened) => (page = opened));

const dialog = () => page.getByRole('dialog', { name: 'TORLU Spotlight Recall' });
const highlighted = () => dialog().locator('[data-highlighted="true"] .font-semibold').textContent();

describe('spotlight recall on sample data', () => {
  it('searches threads and actions in the spotlight window', async () => {
    await page.setViewportSize({ width: 700, height: 520 });
    await page.goto(`${baseUrl}/?surface=spotlight`);
    await expect.poll(() => dialog().getByText('Q3 pricing proposal for Harbor Lane').count()).toBe(1);
    // The input takes the focus by itself, so the keys work at once.
    await expect.poll(() => page.evaluate(() => document.activeElement?.tagName)).toBe('INPUT');
    expect(await dialog().locator('button').count()).toBe(6);
    await page.keyboard.press('ArrowDown');
    expect(await highlighted()).toBe('Checkout service timeout fix');
    await screenshot(page, 'spotlight-window', true);

    await page.keyboard.press('Tab');
    expect(await highlighted()).toBe('Open Daily Recovery Brief');
    await page.keyboard.type('privacy');
    expect(await dialog().locator('button').count()).toBe(1);
    expect(await highlighted()).toBe('Enable Private Shield');
    await page.keyboard.type(' nothing');
    expect(await dialog().textContent()).toContain('No matching items for “privacy nothing”.');
  });

  it('opens a thread from the overlay of the main window', async () => {
    await page.goto(`${baseUrl}/`);
    await expect.poll(() => page.locator('header').count()).toBe(1);
    await page.keyboard.press('Control+k');
    await expect.poll(() => dialog().count()).toBe(1);
    await expect.poll(() => page.evaluate(() => document.activeElement?.tagName)).toBe('INPUT');
    await page.keyboard.type('checkout');
    await screenshot(page, 'spotlight-overlay-search');
    await page.keyboard.press('Enter');
    await expect.poll(() => dialog().count()).toBe(0);
    await expect.poll(() => page.locator('[data-view="workspace-detail"]').textContent()).toContain('Checkout service timeout fix');

    // The search takes focus a moment after the dialog opens; typing earlier would be lost.
    await page.keyboard.press('Control+k');
    await expect.poll(() => dialog().count()).toBe(1);
    await expect.poll(() => page.evaluate(() => document.activeElement?.tagName)).toBe('INPUT');
    await page.keyboard.type('privacy');
    await page.keyboard.press('Enter');
    await expect.poll(() => page.getByTestId('status-label').textContent()).toBe('Shield');
    await page.keyboard.press('Control+k');
    await expect.poll(() => dialog().getByText('Disable Private Shield').count()).toBe(1);
  });
});

import type { Page } from 'playwright-core';
import { describe, expect, inject, it } from 'vitest';
import { freshPagePerTest, screenshot } from './browser';

const baseUrl = inject('baseUrl');
let page: Page;
freshPagePerTest((opened) => (page = opened));

describe('tray card on sample data', () => {
  it('shows the state and the last thread, and switches the collector state', async () => {
    await page.setViewportSize({ width: 336, height: 392 });
    await page.goto(`${baseUrl}/?surface=tray`);
    const card = page.locator('[data-view="tray-card"]');
    const word = page.getByTestId('tray-state');
    await expect.poll(() => card.textContent()).toContain('Q3 pricing proposal for Harbor Lane');
    expect(await word.textContent()).toBe('Watching');
    const box = await card.boundingBox();
    expect([box?.x, box?.y, box?.width]).toEqual([8, 8, 320]);
    await screenshot(page, 'tray-card-live', true);

    await card.getByRole('button', { name: 'Pause', exact: true }).last().click();
    await expect.poll(() => word.textContent()).toBe('Paused');
    expect(await card.getByRole('button', { name: 'Resume', exact: true }).count()).toBe(1);
    await screenshot(page, 'tray-card-paused', true);

    await card.getByRole('button', { name: 'Shield', exact: true }).click();
    await expect.poll(() => word.textContent()).toBe('Shield');
    expect(await page.locator('svg[data-logo-mode="shield"]').count()).toBe(1);
    await screenshot(page, 'tray-card-shield', true);
  });
});

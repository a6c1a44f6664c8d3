import type { Page } from 'playwright-core';
import { describe, expect, inject, it } from 'vitest';
import { freshPagePerTest, screenshot } from './browser';

const baseUrl = inject('baseUrl');
let page: Page;
freshPagePerTest((opened) => (page = opened));

const vault = () => page.locator('[data-view="privacy-vault"]');
const toast = () => page.getByTestId('toast');

describe('Privacy & Safety Vault on sample data', () => {
  it('blocks an app and a website, turns the shield on and off, and leads to Settings', async () => {
    await page.goto(`${baseUrl}/?surface=main`);
    await page.locator('nav[aria-label="Primary Navigation"] [data-tab="vault"]').click();
    await expect.poll(() => vault().getByTestId('blocked-total').textContent()).toMatch(/^\d+ blocked$/);
    expect(await vault().locator('[data-reason]').count()).toBe(4);
    expect(await vault().locator('[data-source]').count()).toBe(7);

    await page.getByRole('textbox', { name: 'Never record these apps' }).fill('  Signal.exe ');
    await page.getByRole('textbox', { name: 'Never record these apps' }).press('Enter');
    await expect.poll(() => vault().getByRole('button', { name: 'Remove Signal.exe' }).count()).toBe(1);
    await expect.poll(() => toast().textContent()).toContain('Saved');
    await page.getByRole('textbox', { name: 'Never record these websites' }).fill(' MyBank.COM');
    await vault().getByRole('button', { name: 'Add' }).nth(1).click();
    await expect.poll(() => vault().getByRole('button', { name: 'Remove mybank.com' }).count()).toBe(1);

    const shield = page.getByRole('switch', { name: 'Private Shield' });
    await shield.click();
    await expect.poll(() => shield.getAttribute('aria-checked')).toBe('true');
    await expect.poll(() => toast().textContent()).toContain('Private Shield enabled');
    expect(await vault().getByText('Strict local redaction active').count()).toBe(1);

    await vault().getByText('Have a 6-character pairing code?').click();
    await page.getByRole('textbox', { name: 'Pairing code' }).pressSequentially('k7 m2qpz');
    expect(await page.getByRole('textbox', { name: 'Pairing code' }).inputValue()).toBe('K7M2QP');
    await page.getByRole('button', { name: 'Pair this device' }).click();
    await expect.poll(() => vault().getByRole('status').textContent()).toBe('Pairing is available in the Windows desktop app.');
    await screenshot(page, 'main-vault');

    await shield.click();
    await expect.poll(() => shield.getAttribute('aria-checked')).toBe('false');
    await vault().getByRole('button', { name: /Open Settings →/ }).click();
    await expect.poll(() => page.locator('[data-view="settings"]').count()).toBe(1);
  });
});

import type { Page } from 'playwright-core';
import { describe, expect, inject, it } from 'vitest';
import { freshPagePerTest, screenshot } from './browser';

const baseUrl = inject('baseUrl');
let page: Page;
freshPagePerTest((opened) => (page = opened));

const settingsView = () => page.locator('[data-view="settings"]');
const toast = () => page.getByTestId('toast');

describe('Settings on sample data', () => {
  it('changes retention, watched folders and the threshold, and clears history after confirming', async () => {
    await page.goto(`${baseUrl}/?surface=main`);
    await page.getByTitle('Settings').click();
    await expect.poll(() => settingsView().getByTestId('stored-size').textContent()).toBe('4.9 MB stored on this PC');
    expect(await settingsView().getByText('Local Only').count()).toBe(1);

    await settingsView().getByRole('button', { name: '90d' }).click();
    await expect.poll(() => settingsView().getByRole('button', { name: '90d' }).getAttribute('aria-pressed')).toBe('true');
    await expect.poll(() => toast().textContent()).toContain('Preference saved');

    const folder = settingsView().getByRole('textbox', { name: 'Watched folder path' });
    await folder.fill('  D:\\Projects\\Api ');
    await folder.press('Enter');
    await expect.poll(() => settingsView().getByRole('button', { name: 'Stop watching D:\\Projects\\Api' }).count()).toBe(1);
    expect(await folder.inputValue()).toBe('');

    const slider = settingsView().getByRole('slider', { name: 'Briefing threshold' });
    await slider.focus();
    await page.keyboard.press('Home');
    await expect.poll(() => settingsView().getByTestId('threshold-label').textContent()).toBe('Threshold 30');
    await page.keyboard.press('End');
    await expect.poll(() => settingsView().getByTestId('threshold-label').textContent()).toBe('Threshold 90');

    await settingsView().getByRole('button', { name: 'Clear History' }).click();
    expect(await settingsView().getByRole('button', { name: 'Confirm Clear' }).count()).toBe(1);
    await screenshot(page, 'main-settings');
    await settingsView().getByRole('button', { name: 'Confirm Clear' }).click();
    await expect.poll(() => toast().textContent()).toContain('Local history cleared');

    await settingsView().getByRole('button', { name: 'Export Backup' }).click();
    await expect.poll(() => toast().textContent()).toContain('Backup saved to %LOCALAPPDATA%\\OrvaneTorlu\\torlu-export-preview.json');
  });
});

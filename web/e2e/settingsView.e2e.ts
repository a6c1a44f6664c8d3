import type { Page } from 'playwright-core';
import { describe, expect, inject, it } from 'vitest';
import { freshPagePerTest, screenshot } from './browser';
import { calls, installFakeShell, nativeReadAnswers } from './fakeShell';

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
    // The wipe's confirmation stays a while before the next message takes its place.
    expect(await toast().textContent()).toContain('Local history cleared');
    await expect
      .poll(() => toast().textContent(), { timeout: 5000 })
      .toContain('Backup saved to %LOCALAPPDATA%\\OrvaneTorlu\\torlu-export-preview.json');
  });
});

declare global {
  interface Window {
    __answerNextSave(): void;
  }
}

describe('Settings inside the desktop shell', () => {
  it('keeps the threshold where the keys put it while saves wait, and stores the last position', async () => {
    await installFakeShell(page, nativeReadAnswers());
    await page.goto(`${baseUrl}/`);
    await page.getByTitle('Settings').click();
    const label = () => settingsView().getByTestId('threshold-label').textContent();
    await expect.poll(label).toBe('Threshold 65');
    // Each save waits, as behind another writer's lock, until the test answers it with what was sent.
    await page.evaluate(() => {
      const shell = window.__TORLU__!;
      const forward = shell.invoke.bind(shell);
      const waiting: Array<() => void> = [];
      shell.invoke = (cmd, args) => {
        if (cmd !== 'save_settings') return forward(cmd, args);
        window.__calls.push({ cmd, args: JSON.parse(JSON.stringify(args)) });
        return new Promise((resolve) => waiting.push(() => resolve(args.settings)));
      };
      window.__answerNextSave = () => waiting.shift()?.();
    });

    const slider = settingsView().getByRole('slider', { name: 'Briefing threshold' });
    await slider.focus();
    for (const key of ['ArrowRight', 'ArrowRight', 'ArrowLeft', 'ArrowLeft']) await page.keyboard.press(key);
    expect(await label()).toBe('Threshold 65');
    const savedThresholds = async () =>
      (await calls(page)).filter((c) => c.cmd === 'save_settings').map((c) => (c.args.settings as { briefThreshold: number }).briefThreshold);
    // The first step is on its way; the later ones gave way to the last position.
    expect(await savedThresholds()).toEqual([70]);
    await page.evaluate(() => window.__answerNextSave());
    await expect.poll(savedThresholds).toEqual([70, 65]);
    expect(await label()).toBe('Threshold 65');
    expect(await slider.inputValue()).toBe('65');
    await page.evaluate(() => window.__answerNextSave());
    await expect.poll(() => toast().textContent()).toContain('Saved');
    expect(await slider.inputValue()).toBe('65');
  });
});

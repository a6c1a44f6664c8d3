import type { Page } from 'playwright-core';
import { describe, expect, inject, it } from 'vitest';
import { freshPagePerTest, screenshot } from './browser';

const baseUrl = inject('baseUrl');
let page: Page;
freshPagePerTest((opened) => (page = opened));

const agents = () => page.locator('[data-view="ai-assistants"]');
const toast = () => page.getByTestId('toast');

describe('AI Assistants on sample data', () => {
  it('shows the clients, builds and copies the remote setup, saves a gate and hands the brief off', async () => {
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: baseUrl });
    await page.goto(`${baseUrl}/?surface=main`);
    await page.locator('nav[aria-label="Primary Navigation"] [data-tab="briefing"]').click();
    await page.getByRole('button', { name: 'AI Assistants' }).click();
    await expect.poll(() => agents().locator('[data-client]').count()).toBe(3);

    await agents().getByRole('button', { name: 'Remote Cloud' }).click();
    await agents().getByRole('button', { name: 'Cursor' }).click();
    await agents().getByRole('button', { name: 'View Config' }).click();
    await expect.poll(() => agents().getByTestId('config-text').textContent()).toContain('"transport": "streamable-http"');
    expect(await agents().getByTestId('config-text').textContent()).toContain('Bearer <YOUR_OT_MCP_TOKEN>');
    expect(await agents().getByRole('button', { name: 'Generate Key' }).count()).toBe(0);

    await agents().getByRole('button', { name: 'Copy Setup' }).click();
    await expect.poll(() => toast().textContent()).toContain('Copied setup for Cursor');
    expect(await page.evaluate(() => navigator.clipboard.readText())).toContain('streamable-http');
    expect(await agents().getByRole('button', { name: 'Copied' }).count()).toBe(1);

    const gate = agents().getByRole('switch', { name: 'Share active workspace only' });
    await gate.click();
    await expect.poll(() => gate.getAttribute('aria-checked')).toBe('false');
    await expect.poll(() => toast().textContent()).toContain('AI handoff rules saved');
    await screenshot(page, 'main-ai-assistants');

    await agents().getByRole('button', { name: "Send Today's Brief to Orvane →" }).click();
    await expect.poll(() => toast().textContent()).toContain("Today's brief ready for Orvane");
  });
});

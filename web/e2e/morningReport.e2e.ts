import type { Page } from 'playwright-core';
import { describe, expect, inject, it } from 'vitest';
import { freshPagePerTest, screenshot } from './browser';

const baseUrl = inject('baseUrl');
let page: Page;
freshPagePerTest((opened) => (page = opened));

const view = () => page.locator('[data-view="morning-report"]');
const toast = () => page.getByTestId('toast').textContent();

describe('morning report on sample data', () => {
  it('recaps yesterday, reopens work and switches the report off', async () => {
    await page.goto(`${baseUrl}/?surface=main`);
    await page.locator('nav[aria-label="Primary Navigation"] [data-tab="briefing"]').click();
    await expect.poll(() => view().getByTestId('recap-row').count()).toBe(3);
    expect(await view().textContent()).toContain(`Morning Brief · ${new Date().toISOString().slice(0, 10)}`);
    expect(await view().getByText('Open Priorities (3)').count()).toBe(1);
    expect(await view().getByRole('button', { name: 'docs.example.com' }).count()).toBe(0);
    expect(await view().getByRole('button', { name: 'q3-pricing-draft.docx' }).count()).toBe(1);
    await screenshot(page, 'morning-report');

    await view().getByRole('button', { name: 'Start My Morning' }).click();
    await expect.poll(toast).toContain('Reopened 3 items');

    await view().getByRole('button', { name: 'Tomorrow' }).first().click();
    await expect.poll(toast).toContain('Snoozed for 16 hours');
    expect(await page.getByTestId('toast').getByRole('button', { name: 'Undo' }).count()).toBe(1);

    await view().getByRole('switch', { name: 'Morning Report' }).click();
    await expect.poll(toast).toContain('Morning Report turned off');
    await expect.poll(() => view().getByTestId('recap-row').count()).toBe(0);
    expect(await view().getByText('Off', { exact: true }).count()).toBe(1);
    await screenshot(page, 'morning-report-off');

    await view().getByRole('button', { name: 'Checkout service timeout fix' }).click();
    await expect.poll(() => page.locator('[data-view="workspace-detail"]').textContent()).toContain('Checkout service timeout fix');
  });
});

import type { Page } from 'playwright-core';
import { describe, expect, inject, it } from 'vitest';
import { freshPagePerTest, screenshot } from './browser';

const baseUrl = inject('baseUrl');
let page: Page;
freshPagePerTest((opened) => (page = opened));

const view = (name: string) => page.locator(`[data-view="${name}"]`);
const toast = () => page.getByTestId('toast');

// The page with a surface value other than the three known ones skips the first-load rule,
// so it stays on the Focus canvas.
async function openCanvas(): Promise<void> {
  await page.goto(`${baseUrl}/?surface=main`);
  await expect.poll(() => page.getByTestId('hero-card').count()).toBe(1);
}

describe('Focus views on sample data', () => {
  it('asks a question, snoozes the hero and undoes it on the Focus canvas', async () => {
    await openCanvas();
    const canvas = view('focus-canvas');
    expect(await canvas.textContent()).toContain('Watching everything on DEMO-WORKSTATION');
    expect(await page.getByTestId('hero-card').textContent()).toContain('Q3 pricing proposal for Harbor Lane');
    expect(await page.getByTestId('side-card').count()).toBe(2);

    await page.getByRole('button', { name: 'Where did I leave off?' }).click();
    const answer = page.getByTestId('answer-card');
    await expect.poll(() => answer.count()).toBe(1);
    expect(await page.getByLabel('Ask TORLU').inputValue()).toBe('Where did I leave off?');
    expect(await page.getByTestId('answer-source').textContent()).toBe('Local Recall');
    expect(await answer.textContent()).toContain('Open Right Where I Left Off');
    await screenshot(page, 'focus-canvas');

    await page.getByTestId('hero-card').getByRole('button', { name: 'Later' }).click();
    await expect.poll(() => toast().textContent()).toContain('Snoozed for 2 hours');
    await toast().getByRole('button', { name: 'Undo' }).click();
    // The sample store keeps snoozed threads listed, so the hero stays where it was.
    await expect.poll(() => toast().textContent()).toBe('Restored to your workspace');
  });

  it('shows a thread as a workspace and reopens it', async () => {
    await openCanvas();
    await page.getByTestId('hero-card').getByRole('button', { name: 'Q3 pricing proposal for Harbor Lane' }).click();
    const detail = view('workspace-detail');
    await expect.poll(() => detail.textContent()).toContain('Reopen Workspace (5) →');
    expect(await detail.textContent()).toContain('Apps & Files (3)');
    expect(await detail.textContent()).toContain('Unsaved Draft');
    expect(await page.getByTestId('layout-box').count()).toBe(3);
    expect(await page.getByTestId('detail-item').nth(1).isDisabled()).toBe(true);
    await screenshot(page, 'workspace-detail');

    await page.getByRole('button', { name: 'Reopen Workspace (5) →' }).click();
    await expect.poll(() => toast().textContent()).toBe('Reopened 3 items');
    await page.getByRole('button', { name: 'Back to Focus' }).click();
    await expect.poll(() => page.getByTestId('hero-card').count()).toBe(1);
  });

  it('scrubs the session timeline and restores a moment', async () => {
    await openCanvas();
    await page.getByRole('button', { name: 'Rewind Today' }).click();
    const scrubber = page.getByRole('slider', { name: 'Session Timeline Scrubber' });
    await expect.poll(() => scrubber.count()).toBe(1);
    const label = page.getByTestId('playhead-label');
    expect(await label.textContent()).toMatch(/ · 4 of 4$/);
    expect(await page.getByTestId('timeline-count').textContent()).toBe('4 Saved Checkpoints');

    await scrubber.focus();
    await page.keyboard.press('ArrowLeft');
    await expect.poll(() => label.textContent()).toMatch(/ · 3 of 4$/);

    // A press near the left end picks the first block, and a drag past the right edge the last.
    const box = (await scrubber.boundingBox())!;
    await page.mouse.move(box.x + 2, box.y + box.height / 2);
    await page.mouse.down();
    await expect.poll(() => label.textContent()).toMatch(/ · 1 of 4$/);
    await page.mouse.move(box.x + box.width + 200, box.y + box.height / 2);
    await expect.poll(() => label.textContent()).toMatch(/ · 4 of 4$/);
    await page.mouse.up();

    await page.getByTestId('timeline-block').nth(1).focus();
    await page.keyboard.press('Enter');
    await expect.poll(() => label.textContent()).toMatch(/ · 2 of 4$/);
    await screenshot(page, 'session-timeline');

    await page.getByRole('button', { name: 'Restore This Moment →' }).click();
    await expect.poll(() => toast().textContent()).toBe('Reopened 4 items from snapshot');
  });
});

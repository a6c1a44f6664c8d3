import type { Page } from 'playwright-core';
import { describe, expect, inject, it } from 'vitest';
import { freshPagePerTest } from './browser';
import { calls, installFakeShell, nativeReadAnswers } from './fakeShell';

const baseUrl = inject('baseUrl');
let page: Page;
freshPagePerTest((opened) => (page = opened));

declare global {
  interface Window {
    /** How a save is answered: never (as behind a hold that outlasts the test), or refused after a while. */
    __saves: { refuseAfterMs: number | null };
  }
}

/**
 * The shell's stand-in, with every settings save answered as the test says: never, or refused
 * after a while, as another writer's lock does. Installed again with every load of the page.
 */
async function loadWithHeldSaves(refuseAfterMs: number | null): Promise<void> {
  await installFakeShell(page, nativeReadAnswers());
  await page.addInitScript((refuseAfter) => {
    window.__saves = { refuseAfterMs: refuseAfter };
    const shell = window.__TORLU__!;
    const forward = shell.invoke.bind(shell);
    shell.invoke = (cmd, args, options) => {
      if (cmd !== 'save_settings') return forward(cmd, args, options);
      window.__calls.push({ cmd, args: JSON.parse(JSON.stringify(args)), askedMsAgo: options?.askedMsAgo });
      const after = window.__saves.refuseAfterMs;
      return new Promise((_resolve, reject) => {
        if (after !== null) setTimeout(() => reject('still locked by another writer after 2000 ms'), after);
      });
    };
  }, refuseAfterMs);
  await page.goto(`${baseUrl}/`);
  await page.locator('nav[aria-label="Primary Navigation"] [data-tab="vault"]').click();
}

async function addApp(name: string): Promise<void> {
  const field = page.getByRole('textbox', { name: 'Never record these apps' });
  await field.fill(name);
  await field.press('Enter');
}

const saves = async () => (await calls(page)).filter((c) => c.cmd === 'save_settings');
const notice = () => page.getByTestId('not-made-notice-text');

describe('changes that wait in the page', () => {
  it('a reload before they were sent: the next load says which were not made, until the notice is closed', async () => {
    await loadWithHeldSaves(null);
    for (const app of ['bank.exe', 'game.exe', 'chat.exe']) await addApp(app);
    await expect.poll(async () => (await saves()).length).toBe(1);

    await page.reload();
    await expect.poll(() => notice().count()).toBe(1);
    const told = await notice().textContent();
    expect(told).toContain('These 2 changes were not made');
    expect(told).toContain('Adding "game.exe" to the apps never recorded; adding "chat.exe" to the apps never recorded.');
    // Sent before the reload: the native side makes it, so it is not among them.
    expect(told).not.toContain('bank.exe');

    await page.getByRole('button', { name: 'Close the message about changes not made' }).click();
    expect(await notice().count()).toBe(0);
    await page.reload();
    await expect.poll(async () => (await calls(page)).some((c) => c.cmd === 'get_settings')).toBe(true);
    expect(await notice().count()).toBe(0);
  });

  it('each change is sent saying how long ago it was asked', async () => {
    await loadWithHeldSaves(1000);
    await addApp('bank.exe');
    await addApp('game.exe');
    await expect.poll(async () => (await saves()).length, { timeout: 5000 }).toBe(2);
    const [first, second] = await saves();
    expect(first.askedMsAgo).toBeLessThan(200);
    // Asked right after the first, sent once the first was refused a second later.
    expect(second.askedMsAgo).toBeGreaterThanOrEqual(800);
  });
});

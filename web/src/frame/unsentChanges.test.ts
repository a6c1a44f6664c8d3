import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { DemoStore } from '../client/demo/demoStore';
import { onCollectorState, onNavigate, onStateChanged } from '../client/subscriptions';
import { removeFakeBridge, settle, type FakeBridge } from '../testing/fakeBridge';
import { holdCommands } from '../testing/heldCommands';
import { memoryStorage } from '../testing/memoryStorage';
import { nativeFromSamples } from '../testing/nativeFromSamples';
import { addingEntry } from '../views/controls/settingsEdits';
import { createFrameController, type FrameController } from './frameController';
import { TOUR_RUNS_KEY } from './pageStorage';
import { notMadeText } from './toastTexts';
import { openUnsentNotes, UNSENT_CHANGES_KEY } from './unsentChanges';

let bridge: FakeBridge;
let store: DemoStore;
let client: ReturnType<typeof nativeFromSamples>['client'];
let storage: ReturnType<typeof memoryStorage>;
const pages: FrameController[] = [];

/** A load of the main page over the same storage, as after a reload or the next start. */
async function loadPage(surface: string | null = null): Promise<FrameController> {
  const page = createFrameController({ client, subscriptions: { onStateChanged, onCollectorState, onNavigate }, storage, surface });
  pages.push(page);
  await page.refreshAll();
  return page;
}

beforeEach(() => {
  ({ bridge, store, client } = nativeFromSamples());
  storage = memoryStorage({ [TOUR_RUNS_KEY]: '2' });
});

afterEach(() => {
  pages.splice(0).forEach((page) => page.dispose());
  removeFakeBridge();
});

describe('changes a page had not sent when it went away', () => {
  it('three apps added behind a held save, then a reload: the next load says which two were not made, until closed', async () => {
    const page = await loadPage();
    const held = holdCommands(bridge, 'save_settings');
    for (const app of ['bank.exe', 'game.exe', 'chat.exe']) {
      page.handlers.changeSettings(addingEntry('blockedApps', app)).catch(() => {});
    }
    await settle(10);
    // The first was sent: the native side makes it whatever becomes of the page.
    expect(held.map((call) => (call.args.settings as { blockedApps: string[] }).blockedApps)).toEqual([['bank.exe']]);

    const reloaded = await loadPage();
    expect(reloaded.getState().notMade).toEqual([
      'adding "game.exe" to the apps never recorded',
      'adding "chat.exe" to the apps never recorded',
    ]);
    expect(notMadeText(reloaded.getState().notMade)).toBe(
      'These 2 changes were not made: TORLU was reloaded or closed before it could send them. Adding "game.exe" to the apps never recorded; adding "chat.exe" to the apps never recorded. Make them again if you still want them.',
    );
    // Shown again at every load until the user closes it.
    expect((await loadPage()).getState().notMade).toHaveLength(2);
    reloaded.closeNotMade();
    expect(reloaded.getState().notMade).toEqual([]);
    expect((await loadPage()).getState().notMade).toEqual([]);
  });

  it('a page whose changes were all sent leaves nothing to tell, and only the main page keeps the note', async () => {
    const page = await loadPage();
    await page.handlers.changeSettings(addingEntry('blockedApps', 'bank.exe'));
    await page.handlers.toggleMorningReport(false);
    expect((await loadPage()).getState().notMade).toEqual([]);

    const tray = await loadPage('tray');
    const held = holdCommands(bridge, 'set_morning_report_pref');
    tray.handlers.toggleMorningReport(true).catch(() => {});
    tray.handlers.toggleMorningReport(false).catch(() => {});
    await settle(10);
    expect(held).toHaveLength(1);
    expect(storage.data.get(UNSENT_CHANGES_KEY) ?? '').not.toContain('Morning Report');
  });

  it('a slider moved again while its save waits is one change, noted as its last position', () => {
    const notes = openUnsentNotes(storage);
    const entry = notes.queued('setting the briefing threshold to 75');
    notes.replaced(entry, 'setting the briefing threshold to 80');
    notes.queued('adding "bank.exe" to the apps never recorded');
    notes.sent(entry);
    expect(openUnsentNotes(storage).notMade()).toEqual(['adding "bank.exe" to the apps never recorded']);
  });

  it.each([
    ['a note that does not parse', '{"queued": '],
    ['a note of another shape', '{"queued": [1, 2], "notMade": "x"}'],
  ])('%s is taken as no note', (_name, stored) => {
    storage.data.set(UNSENT_CHANGES_KEY, stored);
    expect(openUnsentNotes(storage).notMade()).toEqual([]);
  });

  it('storage that cannot be used leaves the page working, without the note', async () => {
    storage = memoryStorage({}, true);
    const page = await loadPage();
    await page.handlers.changeSettings(addingEntry('blockedApps', 'bank.exe'));
    expect(store.settings.blockedApps).toEqual(['bank.exe']);
    expect(page.getState().notMade).toEqual([]);
  });
});

import type { Page } from 'playwright-core';
import { createDemoCommands } from '../src/client/demo/demoCommands';
import { createDemoStore } from '../src/client/demo/demoStore';
import { createBridgeEvents } from '../src/testing/bridgeEvents';

export interface Invocation {
  cmd: string;
  args: Record<string, unknown>;
  /** How long ago the page said the user asked for the call; absent for a call sent at once. */
  askedMsAgo?: number;
}

declare global {
  interface Window {
    __calls: Invocation[];
    __emit(event: string, payload?: unknown): void;
  }
}

/** Native answers for the reads of a refresh pass, built from the sample records. */
export function nativeReadAnswers(options: { onboarded?: boolean } = {}): Record<string, unknown> {
  const now = Math.floor(Date.now() / 1000);
  const store = createDemoStore(now, options.onboarded === false ? '?wizard=1' : '');
  const demo = createDemoCommands(store, {
    now: () => now,
    writeClipboard: () => {},
    openTab: () => {},
    notifyCollectorState: () => {},
  });
  const today = new Date().toISOString().slice(0, 10);
  return {
    get_collector_health: { ...demo.getCollectorHealth(), machineName: 'NATIVE-PC' },
    get_settings: demo.getSettings(),
    get_privacy_stats: demo.getPrivacyStats(),
    get_vault_policy: demo.getVaultPolicy(),
    get_capture_primitives: demo.getCapturePrimitives(),
    list_work_threads: demo.listWorkThreads('all'),
    get_daily_brief: { ...demo.getDailyBrief(today), recapItems: [] },
    list_timeline_snapshots: demo.listTimelineSnapshots(),
    get_mcp_status: demo.getMcpStatus(),
    get_morning_report_pref: true,
    get_database_status: { available: true, reason: '', path: '/home/demo/.local/share/OrvaneTorlu/torlu.db' },
  };
}

/**
 * Injects a stand-in for the desktop shell's bridge before any page script
 * runs, as the shell does. It records every invocation, answers commands from
 * `answers` (null for any other command) and lets the test fire events.
 */
export async function installFakeShell(page: Page, answers: Record<string, unknown>, label = 'main'): Promise<void> {
  // Both functions run in the page, which has neither this module's imports nor its names.
  const inPage = (
    createEvents: typeof createBridgeEvents,
    { answers, label }: { answers: Record<string, unknown>; label: string },
  ) => {
    const events = createEvents();
    window.__calls = [];
    window.__TORLU__ = {
      label,
      async invoke(cmd: string, args: Record<string, unknown>, options?: { askedMsAgo?: number }) {
        const call: Invocation = { cmd, args: JSON.parse(JSON.stringify(args)) };
        if (options?.askedMsAgo !== undefined) call.askedMsAgo = options.askedMsAgo;
        window.__calls.push(call);
        if (events.handles(cmd)) return events.answer(cmd, args);
        return cmd in answers ? JSON.parse(JSON.stringify(answers[cmd])) : null;
      },
      transformCallback: events.transformCallback,
      unregisterCallback: events.unregisterCallback,
    };
    window.__emit = events.emit;
  };
  await page.addInitScript({
    content: `(${inPage.toString()})(${createBridgeEvents.toString()}, ${JSON.stringify({ answers, label })});`,
  });
}

export const calls = (page: Page): Promise<Invocation[]> => page.evaluate(() => window.__calls);

import type { InvokeOptions, ShellBridge } from '../client/shellBridge';
import { createBridgeEvents } from './bridgeEvents';

type Answer = (args: Record<string, unknown>) => unknown;

export interface FakeBridge extends ShellBridge {
  /** Each call as made; `options` only where the page gave some (a change it held back). */
  calls: Array<{ cmd: string; args: Record<string, unknown>; options?: InvokeOptions }>;
  answers: Map<string, Answer>;
  /** Delivers an event to every page-side listener of that name, as the shell does. */
  emit(event: string, payload?: unknown): void;
  listenerCount(event: string): number;
  commands(): string[];
}

/** A stand-in for the shell's injected bridge that records every invocation. */
export function installFakeBridge(answers: Record<string, Answer> = {}): FakeBridge {
  const events = createBridgeEvents();
  const fake: FakeBridge = {
    label: 'main',
    calls: [],
    answers: new Map(Object.entries(answers)),
    async invoke(cmd, args, options) {
      fake.calls.push(options === undefined ? { cmd, args } : { cmd, args, options });
      if (events.handles(cmd)) return events.answer(cmd, args);
      const answer = fake.answers.get(cmd);
      if (!answer) throw `command ${cmd} not found`;
      return answer(args);
    },
    transformCallback: events.transformCallback,
    unregisterCallback: events.unregisterCallback,
    emit: events.emit,
    listenerCount: events.listenerCount,
    commands() {
      return fake.calls.map((c) => c.cmd);
    },
  };
  window.__TORLU__ = fake;
  return fake;
}

export function removeFakeBridge(): void {
  delete window.__TORLU__;
}

/** Lets every already-settled promise continuation run. */
export async function settle(rounds = 5): Promise<void> {
  for (let i = 0; i < rounds; i++) await Promise.resolve();
}

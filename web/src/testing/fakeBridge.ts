import type { ShellBridge } from '../client/shellBridge';

type Answer = (args: Record<string, unknown>) => unknown;

export interface FakeBridge extends ShellBridge {
  calls: Array<{ cmd: string; args: Record<string, unknown> }>;
  answers: Map<string, Answer>;
  /** Delivers an event to every page-side listener of that name, as the shell does. */
  emit(event: string, payload?: unknown): void;
  listenerCount(event: string): number;
  commands(): string[];
}

/** A stand-in for the shell's injected bridge that records every invocation. */
export function installFakeBridge(answers: Record<string, Answer> = {}): FakeBridge {
  const callbacks = new Map<number, (value: unknown) => void>();
  const listeners = new Map<number, { event: string; handler: number }>();
  let nextId = 1;
  const fake: FakeBridge = {
    label: 'main',
    calls: [],
    answers: new Map(Object.entries(answers)),
    async invoke(cmd, args) {
      fake.calls.push({ cmd, args });
      if (cmd === 'plugin:event|listen') {
        const id = nextId++;
        listeners.set(id, { event: args.event as string, handler: args.handler as number });
        return id;
      }
      if (cmd === 'plugin:event|unlisten') {
        listeners.delete(args.eventId as number);
        return null;
      }
      const answer = fake.answers.get(cmd);
      if (!answer) throw `command ${cmd} not found`;
      return answer(args);
    },
    transformCallback(fn) {
      const id = nextId++;
      callbacks.set(id, fn);
      return id;
    },
    unregisterCallback(id) {
      callbacks.delete(id);
    },
    emit(event, payload) {
      for (const [id, listener] of listeners) {
        if (listener.event === event) callbacks.get(listener.handler)?.({ event, id, payload });
      }
    },
    listenerCount(event) {
      return [...listeners.values()].filter((l) => l.event === event).length;
    },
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

import type { FakeBridge } from './fakeBridge';
import { settle } from './fakeBridge';

export interface HeldCall {
  cmd: string;
  args: Record<string, unknown>;
  /** The native side does the work now, as once the lock it waited for is let go. */
  answer(): void;
  refuse(text: string): void;
}

/**
 * Every call of these commands waits until the test answers or refuses it, in the order asked,
 * as a change behind another program's lock does.
 */
export function holdCommands(bridge: FakeBridge, ...commands: string[]): HeldCall[] {
  const held: HeldCall[] = [];
  for (const cmd of commands) {
    const doWork = bridge.answers.get(cmd)!;
    bridge.answers.set(
      cmd,
      (args) =>
        new Promise((resolve, reject) =>
          held.push({
            cmd,
            args,
            answer: () => {
              try {
                resolve(doWork(args));
              } catch (reason) {
                reject(reason);
              }
            },
            refuse: reject,
          }),
        ),
    );
  }
  return held;
}

/** Answers each held call once it is sent, until the changes stop coming. */
export async function answerAll(held: HeldCall[]): Promise<void> {
  await settle(20);
  while (held.length > 0) {
    held.shift()!.answer();
    await settle(40);
  }
}

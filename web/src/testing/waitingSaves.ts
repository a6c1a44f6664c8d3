import { vi } from 'vitest';

export interface SaveAnswer {
  resolve(): void;
  reject(reason: string): void;
}

/**
 * A view's save callback whose calls wait, as a command behind another writer's lock does, until
 * the test answers or refuses them: `answers[i]` settles the i-th call.
 */
export function waitingSaves() {
  const answers: SaveAnswer[] = [];
  const save = vi.fn((..._args: unknown[]) => new Promise<void>((resolve, reject) => answers.push({ resolve, reject })));
  return { save, answers };
}

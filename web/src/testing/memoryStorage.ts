import { createPageStorage, type PageStorage } from '../frame/pageStorage';

/** Page storage over a map; `broken` makes every access fail as disabled storage does. */
export function memoryStorage(initial: Record<string, string> = {}, broken = false): PageStorage & { data: Map<string, string> } {
  const data = new Map(Object.entries(initial));
  const storage = createPageStorage(() => {
    if (broken) throw new Error('SecurityError: storage is disabled');
    return {
      getItem: (k: string) => data.get(k) ?? null,
      setItem: (k: string, v: string) => void data.set(k, v),
    } as Storage;
  });
  return Object.assign(storage, { data });
}

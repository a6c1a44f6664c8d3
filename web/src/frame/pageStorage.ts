// The page origin's local storage. Storage may be disabled or full; every
// access is wrapped so that such a failure never stops the page.

export const TOUR_RUNS_KEY = 'torlu_tour_runs';
export const MORNING_BRIEF_DATE_KEY = 'torlu_last_morning_brief_date';
/** What the last look at the page's renderer found: `software` or `gpu`. */
export const RENDERER_KIND_KEY = 'torlu_renderer_kind';

export type StoredValue = { ok: true; value: string | null } | { ok: false };

export interface PageStorage {
  read(key: string): StoredValue;
  /** Answers whether the value was stored. */
  write(key: string, value: string): boolean;
}

export function createPageStorage(getStorage: () => Storage): PageStorage {
  return {
    read(key) {
      try {
        return { ok: true, value: getStorage().getItem(key) };
      } catch {
        return { ok: false };
      }
    },
    write(key, value) {
      try {
        getStorage().setItem(key, value);
        return true;
      } catch {
        return false;
      }
    },
  };
}

/** Completed or dismissed Quick Tour runs; 0 when absent, unreadable or not a finite number. */
export function readTourRuns(storage: PageStorage): number {
  const stored = storage.read(TOUR_RUNS_KEY);
  if (!stored.ok || stored.value === null) return 0;
  const runs = Number(stored.value);
  return Number.isFinite(runs) ? runs : 0;
}

import type { PageStorage } from './pageStorage';

/** The main page's note of the changes asked but not sent yet, and of those a page before it left unsent. */
export const UNSENT_CHANGES_KEY = 'torlu_unsent_changes';

interface StoredNote {
  /** Changes queued in the page, not sent yet, by entry. */
  queued: Record<string, string>;
  /** Changes a page that went away had not sent: never made, until the user has been told. */
  notMade: string[];
}

/**
 * The page's changes to one record wait in the page until the one before is answered. A page
 * that goes away meanwhile (reloaded, or the application quitting) takes them with it, unsent: the
 * note kept in the page's storage says which, so the next load of the page tells the user.
 */
export interface UnsentNotes {
  /** Notes a change queued in the page; answers its entry. */
  queued(what: string): string;
  /** The queued change of that entry now stands for `what` (a slider moved again). */
  replaced(entry: string, what: string): void;
  /** The change of that entry left the page, or was dropped with nothing to send. */
  sent(entry: string): void;
  /** What the pages before this one left unsent, until the user closes the notice of it. */
  notMade(): string[];
  /** The user has read that those changes were not made. */
  closeNotMade(): void;
}

/** The note as a page before this one left it: whatever it still had queued was not made. */
function readNote(storage: PageStorage): { note: StoredNote; leftQueued: boolean } {
  const stored = storage.read(UNSENT_CHANGES_KEY);
  const empty = { note: { queued: {}, notMade: [] }, leftQueued: false };
  if (!stored.ok || stored.value === null) return empty;
  try {
    const parsed = JSON.parse(stored.value) as Partial<StoredNote>;
    const texts = (values: unknown): string[] =>
      Array.isArray(values) ? values.filter((value): value is string => typeof value === 'string') : [];
    const leftQueued = texts(parsed.queued && typeof parsed.queued === 'object' ? Object.values(parsed.queued) : []);
    return { note: { queued: {}, notMade: [...texts(parsed.notMade), ...leftQueued] }, leftQueued: leftQueued.length > 0 };
  } catch {
    return empty;
  }
}

/**
 * Opens the note at the page's load: whatever a page before this one had queued and not sent
 * was not made. Storage that cannot be read or written leaves the page working, without the note.
 */
export function openUnsentNotes(storage: PageStorage): UnsentNotes {
  const { note, leftQueued } = readNote(storage);
  let entries = 0;
  const write = () => storage.write(UNSENT_CHANGES_KEY, JSON.stringify(note));
  if (leftQueued) write();
  return {
    queued(what) {
      const entry = String(++entries);
      note.queued[entry] = what;
      write();
      return entry;
    },
    replaced(entry, what) {
      if (!(entry in note.queued)) return;
      note.queued[entry] = what;
      write();
    },
    sent(entry) {
      if (!(entry in note.queued)) return;
      delete note.queued[entry];
      write();
    },
    notMade: () => [...note.notMade],
    closeNotMade() {
      note.notMade = [];
      write();
    },
  };
}

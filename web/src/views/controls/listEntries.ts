export type AppendOutcome =
  | { kind: 'empty' }
  | { kind: 'duplicate' }
  | { kind: 'append'; list: string[] };

/**
 * Adding to a settings list: entries are trimmed (websites also lower-cased) and
 * an exact duplicate is not added twice.
 */
export function appendEntry(list: string[], typed: string, lowerCase = false): AppendOutcome {
  const trimmed = typed.trim();
  const entry = lowerCase ? trimmed.toLowerCase() : trimmed;
  if (!entry) return { kind: 'empty' };
  if (list.includes(entry)) return { kind: 'duplicate' };
  return { kind: 'append', list: [...list, entry] };
}

export function removeEntry(list: string[], entry: string): string[] {
  return list.filter((item) => item !== entry);
}

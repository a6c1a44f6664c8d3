/** What a failed command said: the native error text, or the message of an error thrown in the page. */
export function commandErrorText(reason: unknown, fallback?: string): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  return fallback ?? String(reason);
}

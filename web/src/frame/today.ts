/** The current UTC date as year-month-day, the form the native reads take. */
export function utcToday(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}

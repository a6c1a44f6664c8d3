import type { InvokeOptions } from './shellBridge';

/** When the user asked for a change, on the page's monotonic clock (milliseconds). */
export type AskedAt = number;

export function askedNow(): AskedAt {
  return performance.now();
}

/** The call's options for a change asked at `askedAt`; none for a call sent as it is asked. */
export function askedOptions(askedAt: AskedAt | undefined): InvokeOptions | undefined {
  if (askedAt === undefined) return undefined;
  return { askedMsAgo: Math.max(0, Math.round(performance.now() - askedAt)) };
}

import { isCollectorState } from '../records/types';
import { isInsideShell, listenNative, type Unlisten } from './shellBridge';

export const STATE_CHANGED_EVENT = 'torlu-state-changed';
export const COLLECTOR_STATE_EVENT = 'torlu://collector-state';
export const SIGN_IN_FAILED_EVENT = 'torlu-sign-in-failed';
export const TRAY_ACTION_REFUSED_EVENT = 'torlu-tray-action-refused';
export const NAVIGATE_EVENTS = ['navigate-view', 'torlu://navigate'] as const;

/** The native payload as a collector state, or nothing when it names no state. */
export function collectorStateFromPayload(payload: unknown): string | undefined {
  const text = payload === undefined || payload === null || payload === '' ? 'live' : String(payload).toLowerCase();
  return isCollectorState(text) ? text : undefined;
}

function listenWindow(event: string, fn: (e: Event) => void): Unlisten {
  window.addEventListener(event, fn);
  return () => window.removeEventListener(event, fn);
}

/** Something the pages show changed; the payload says what (for one, {"syncMode": mode}). */
export async function onStateChanged(fn: (payload: unknown) => void): Promise<Unlisten> {
  if (isInsideShell()) return listenNative(STATE_CHANGED_EVENT, (e) => fn(e.payload));
  return listenWindow(STATE_CHANGED_EVENT, (e) => fn((e as CustomEvent).detail));
}

/** Whether a state change says the sync mode was set (a sign-in's or a logout's policy step, or the start's). */
export function setsSyncMode(payload: unknown): boolean {
  return typeof payload === 'object' && payload !== null && 'syncMode' in payload;
}

/** An event only the shell raises: outside it nothing ever comes. */
async function onShellOnly(event: string, fn: () => void): Promise<Unlisten> {
  if (isInsideShell()) return listenNative(event, () => fn());
  return () => {};
}

/** A browser sign-in went wrong; the text to show is taken with `take_sign_in_failure`. */
export function onSignInFailed(fn: () => void): Promise<Unlisten> {
  return onShellOnly(SIGN_IN_FAILED_EVENT, fn);
}

/** A tray menu action was refused; the text to show is taken with `take_tray_action_refusal`. */
export function onTrayActionRefused(fn: () => void): Promise<Unlisten> {
  return onShellOnly(TRAY_ACTION_REFUSED_EVENT, fn);
}

export async function onCollectorState(fn: (state: string) => void): Promise<Unlisten> {
  if (isInsideShell()) {
    return listenNative(COLLECTOR_STATE_EVENT, (e) => {
      const state = collectorStateFromPayload(e.payload);
      if (state) fn(state);
    });
  }
  return listenWindow(COLLECTOR_STATE_EVENT, (e) => {
    const detail = (e as CustomEvent).detail;
    if (detail !== undefined && detail !== null) fn(String(detail));
  });
}

export async function onNavigate(fn: (route: string) => void): Promise<Unlisten> {
  if (!isInsideShell()) return () => {};
  const passRoute = (e: { payload: unknown }) => {
    if (typeof e.payload === 'string' && e.payload !== '') fn(e.payload);
  };
  const stops: Unlisten[] = [];
  try {
    for (const event of NAVIGATE_EVENTS) stops.push(await listenNative(event, passRoute));
  } catch (error) {
    stops.forEach((stop) => stop());
    throw error;
  }
  return () => stops.forEach((stop) => stop());
}

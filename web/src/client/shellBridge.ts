// The script bridge that the desktop shell injects before any page script
// runs. Its absence means the page is open in an ordinary browser.

export interface ShellEvent<T = unknown> {
  event: string;
  id: number;
  payload: T;
}

/** What a call may tell the shell besides its arguments. */
export interface InvokeOptions {
  /**
   * How long ago, in milliseconds, the user asked for the call: the page holds each change to a
   * record until the one before it is answered, and the native side counts the change's waits
   * for other programs from the asking, not from the sending.
   */
  askedMsAgo?: number;
}

export interface ShellBridge {
  label: string;
  invoke(cmd: string, args: Record<string, unknown>, options?: InvokeOptions): Promise<unknown>;
  transformCallback(fn: (value: unknown) => void, once?: boolean): number;
  unregisterCallback(id: number): void;
}

declare global {
  interface Window {
    __TORLU__?: ShellBridge;
  }
}

/** Made at every call: the bridge may be injected or removed at any time in tests and previews. */
export function isInsideShell(): boolean {
  return typeof window !== 'undefined' && !!window.__TORLU__;
}

function bridge(): ShellBridge {
  const found = typeof window !== 'undefined' ? window.__TORLU__ : undefined;
  if (!found) throw new Error('TORLU desktop bridge is not available');
  return found;
}

/** Resolves with the native JSON answer; rejects with the native error text unchanged. */
export function invokeNative<T>(cmd: string, args: Record<string, unknown>, options?: InvokeOptions): Promise<T> {
  const shell = bridge();
  return (options === undefined ? shell.invoke(cmd, args) : shell.invoke(cmd, args, options)) as Promise<T>;
}

export type Unlisten = () => void;

/**
 * Registers `fn` for a native event. The returned function ends the
 * subscription; calling it more than once is harmless.
 */
export async function listenNative<T>(event: string, fn: (e: ShellEvent<T>) => void): Promise<Unlisten> {
  const shell = bridge();
  const handler = shell.transformCallback((value) => fn(value as ShellEvent<T>));
  let eventId: number;
  try {
    eventId = (await shell.invoke('plugin:event|listen', {
      event,
      target: { kind: 'Any' },
      handler,
    })) as number;
  } catch (error) {
    shell.unregisterCallback(handler);
    throw error;
  }
  let active = true;
  return () => {
    if (!active) return;
    active = false;
    shell.unregisterCallback(handler);
    shell.invoke('plugin:event|unlisten', { event, eventId }).catch(() => {
      // The window may already be going away; nothing is left to clean up.
    });
  };
}

/** Copies only the arguments the caller gave, so optional ones are left out of the object. */
export function definedArgs(args: Record<string, unknown>): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(args)) {
    if (value !== undefined) out[key] = value;
  }
  return out;
}

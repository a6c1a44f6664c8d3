/**
 * The event half of the shell's bridge as the page sees it: callbacks registered by id, and
 * listeners that the listen command adds and the unlisten command removes. It refers to nothing
 * outside its own body, so the browser tests can inject it into a page as source text.
 */
export function createBridgeEvents() {
  const callbacks = new Map<number, (value: unknown) => void>();
  const listeners = new Map<number, { event: string; handler: number }>();
  let nextId = 1;
  return {
    /** Whether `cmd` is one of the two commands `answer` takes. */
    handles(cmd: string): boolean {
      return cmd === 'plugin:event|listen' || cmd === 'plugin:event|unlisten';
    },
    /** Answers the listen command with the new listener's id, and the unlisten command with null. */
    answer(cmd: string, args: Record<string, unknown>): number | null {
      if (cmd === 'plugin:event|listen') {
        const id = nextId++;
        listeners.set(id, { event: args.event as string, handler: args.handler as number });
        return id;
      }
      listeners.delete(args.eventId as number);
      return null;
    },
    transformCallback(fn: (value: unknown) => void): number {
      const id = nextId++;
      callbacks.set(id, fn);
      return id;
    },
    unregisterCallback(id: number): void {
      callbacks.delete(id);
    },
    /** Delivers an event to every page-side listener of that name, as the shell does. */
    emit(event: string, payload?: unknown): void {
      for (const [id, listener] of listeners) {
        if (listener.event === event) callbacks.get(listener.handler)?.({ event, id, payload });
      }
    },
    listenerCount(event: string): number {
      return [...listeners.values()].filter((l) => l.event === event).length;
    },
  };
}

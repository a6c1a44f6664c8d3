import { useRef, useState } from 'react';

/**
 * Values the user set that a control shows in place of the stored ones until the last save of
 * each is answered. Drawing the stored value meanwhile would move a thumb back under the pointer
 * or show a switch as not flipped, and the next click would then be built on what the user no
 * longer sees. Once answered, the stored value (as the store kept it) is shown again.
 */
export function usePendingValues<K extends string, T>() {
  const [pending, setPending] = useState<Partial<Record<K, T>>>({});
  const latestSave = useRef(new Map<K, Promise<unknown>>());

  return {
    shown(key: K, stored: T): T {
      return key in pending ? (pending[key] as T) : stored;
    },

    /** Shows `value` for `key` until `save` (the newest for that key) is answered; hands `save` back. */
    saving<P>(key: K, value: T, save: Promise<P>): Promise<P> {
      latestSave.current.set(key, save);
      setPending((shownNow) => ({ ...shownNow, [key]: value }));
      const answered = () => {
        if (latestSave.current.get(key) !== save) return;
        setPending((shownNow) => {
          const rest = { ...shownNow };
          delete rest[key];
          return rest;
        });
      };
      save.then(answered, answered);
      return save;
    },
  };
}

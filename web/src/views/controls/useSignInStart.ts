import { useEffect, useRef, useState } from 'react';

/** How long the sign-in buttons stay blocked after the call ends, so a double click opens one browser tab. */
export const SIGN_IN_COOLDOWN_MS = 1500;

/**
 * The provider whose browser sign-in is being opened; it returns to none
 * 1 500 ms after the call ends, successfully or not.
 */
export function useSignInStart(onStartLogin: (provider: string) => Promise<void>, onFailure?: (reason: unknown) => void) {
  const [openingProvider, setOpeningProvider] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );

  async function start(provider: string): Promise<void> {
    if (openingProvider) return;
    setOpeningProvider(provider);
    try {
      await onStartLogin(provider);
    } catch (reason) {
      onFailure?.(reason);
    } finally {
      timer.current = setTimeout(() => setOpeningProvider(null), SIGN_IN_COOLDOWN_MS);
    }
  }

  return { openingProvider, start };
}

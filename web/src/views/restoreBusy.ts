import { createContext, useContext } from 'react';

/**
 * The thread or snapshot whose restore is running. Every button that starts a restore reads it,
 * wherever it sits, so the one the user pressed shows the wait (a restore waits for each opener).
 */
export const RestoreBusy = createContext<string | null>(null);

export function useRestoreBusy(id: string): boolean {
  return useContext(RestoreBusy) === id;
}

export const REOPENING_TEXT = 'Reopening...';

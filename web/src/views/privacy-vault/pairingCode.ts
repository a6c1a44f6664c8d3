import { commandErrorText } from '../../client/commandError';

const PAIRING_ALPHABET = /^[23456789ABCDEFGHJKLMNPQRSTUVWXYZ]{6}$/;

/** The field keeps six characters before blanks are dropped, so a pasted code with an inner blank stays short. */
export function normalisePairingInput(typed: string): string {
  return typed.slice(0, 6).toUpperCase().replace(/\s+/g, '');
}

export function isCompletePairingCode(code: string): boolean {
  return PAIRING_ALPHABET.test(code);
}

export function pairingFailureText(reason: unknown): string {
  return commandErrorText(reason, 'Pairing could not be completed.');
}

export function signInFailureText(reason: unknown): string {
  return typeof reason === 'string' ? reason : 'Could not open browser sign-in.';
}

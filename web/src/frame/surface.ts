/** The value of the page address's `surface` query key; null when absent. */
export function readSurface(search: string): string | null {
  return new URLSearchParams(search).get('surface');
}

/** The spotlight and tray windows are transparent around their card. */
export function isTransparentSurface(surface: string | null): boolean {
  return surface === 'spotlight' || surface === 'tray';
}

/** The first-load rule and the Ctrl/Cmd+K shortcut belong to the page opened without a surface. */
export function isPlainMainPage(surface: string | null): boolean {
  return surface === null;
}

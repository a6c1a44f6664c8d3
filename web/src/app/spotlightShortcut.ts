/** Ctrl+K or Cmd+K toggles the recall overlay in the main window (not a system-wide shortcut). */
export function registerSpotlightShortcut(target: Window, toggle: () => void): () => void {
  const onKeyDown = (event: KeyboardEvent) => {
    if (!(event.ctrlKey || event.metaKey) || event.key.toLowerCase() !== 'k') return;
    event.preventDefault();
    toggle();
  };
  target.addEventListener('keydown', onKeyDown);
  return () => target.removeEventListener('keydown', onKeyDown);
}

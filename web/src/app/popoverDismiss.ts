/**
 * The tray popover goes away as a popover does: on Escape, and when its window loses the focus
 * (a click anywhere else). The native side hides it; showing it again is the tray icon's job.
 */
export function registerPopoverDismiss(target: Window, hide: () => void): () => void {
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Escape') return;
    event.preventDefault();
    hide();
  };
  const onBlur = () => hide();
  target.addEventListener('keydown', onKeyDown);
  target.addEventListener('blur', onBlur);
  return () => {
    target.removeEventListener('keydown', onKeyDown);
    target.removeEventListener('blur', onBlur);
  };
}

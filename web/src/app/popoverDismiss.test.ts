import { describe, expect, it, vi } from 'vitest';
import { registerPopoverDismiss } from './popoverDismiss';

describe('popover dismiss', () => {
  it.each([
    ['Escape', new KeyboardEvent('keydown', { key: 'Escape', cancelable: true }), 1],
    ['focus loss', new FocusEvent('blur'), 1],
    ['another key', new KeyboardEvent('keydown', { key: 'Enter', cancelable: true }), 0],
  ])('%s hides the popover %i time(s), and nothing once removed', (_name, event, hides) => {
    const hide = vi.fn();
    const remove = registerPopoverDismiss(window, hide);
    window.dispatchEvent(event);
    remove();
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    window.dispatchEvent(new FocusEvent('blur'));
    expect(hide).toHaveBeenCalledTimes(hides);
  });
});

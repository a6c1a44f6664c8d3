import { describe, expect, it, vi } from 'vitest';
import { registerSpotlightShortcut } from './spotlightShortcut';

describe('spotlight shortcut', () => {
  it.each([
    [{ key: 'k', ctrlKey: true }, true],
    [{ key: 'k', metaKey: true }, true],
    [{ key: 'K', ctrlKey: true, shiftKey: true }, true],
    [{ key: 'k' }, false],
    [{ key: 'j', ctrlKey: true }, false],
  ])('%j toggles: %s', (init, toggles) => {
    const toggle = vi.fn();
    const remove = registerSpotlightShortcut(window, toggle);
    const event = new KeyboardEvent('keydown', { ...init, cancelable: true });
    window.dispatchEvent(event);
    remove();
    window.dispatchEvent(new KeyboardEvent('keydown', { ...init, cancelable: true }));
    expect(toggle).toHaveBeenCalledTimes(toggles ? 1 : 0);
    expect(event.defaultPrevented).toBe(toggles);
  });
});

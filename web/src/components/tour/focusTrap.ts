const FOCUSABLE =
  'button:not([disabled]), [href], input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/**
 * Keeps Tab and Shift+Tab inside `container`: from its last control Tab goes to the first, from its
 * first control (or the container itself) Shift+Tab goes to the last. Returns whether it moved focus.
 */
export function trapTab(container: HTMLElement, backwards: boolean): boolean {
  const controls = Array.from(container.querySelectorAll<HTMLElement>(FOCUSABLE));
  if (controls.length === 0) return false;
  const first = controls[0];
  const last = controls[controls.length - 1];
  const active = document.activeElement;
  const outside = !(active instanceof Node) || !container.contains(active) || active === container;
  if (backwards && (outside || active === first)) {
    last.focus();
    return true;
  }
  if (!backwards && (outside || active === last)) {
    first.focus();
    return true;
  }
  return false;
}

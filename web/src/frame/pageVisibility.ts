/** Whether the page's window is on screen, and word when it comes back. */
export interface PageVisibility {
  isHidden(): boolean;
  /** Calls `fn` each time the page is shown again; the returned function stops that. */
  onShown(fn: () => void): () => void;
}

/** The page's own view of its window: the shell hides a page together with its window. */
export const documentVisibility: PageVisibility = {
  isHidden: () => document.visibilityState === 'hidden',
  onShown(fn) {
    const listener = () => {
      if (document.visibilityState !== 'hidden') fn();
    };
    document.addEventListener('visibilitychange', listener);
    return () => document.removeEventListener('visibilitychange', listener);
  },
};

type ShowToast = (msg: string, undoThreadId?: string, held?: boolean) => void;

/**
 * Keeps the handlers' toasts in the order of the answers they report. A handler takes its place
 * when its command answers and may show its toast only after re-reading the page's records; by
 * then a later change may have been answered (a refusal, typically) and its toast must stay the
 * last word rather than be replaced by the earlier success.
 */
export function createToastOrder(show: ShowToast) {
  let taken = 0;
  let lastShown = 0;
  return {
    /** A place in the order now; calling the returned function shows the toast unless a later one is on screen. */
    take(): ShowToast {
      const place = ++taken;
      return (msg, undoThreadId, held) => {
        if (place < lastShown) return;
        lastShown = place;
        show(msg, undoThreadId, held);
      };
    },
  };
}

/** Runs a frame handler from a click; the frame has already reported what the user needs to see. */
export function act(action: Promise<unknown> | void): void {
  if (action) action.catch(() => {});
}

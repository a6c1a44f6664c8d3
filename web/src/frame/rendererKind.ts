import { createPageStorage, RENDERER_KIND_KEY, type PageStorage } from './pageStorage';
import { afterFirstPaint, FIRST_THREAD_CARD_MARK } from './paintMarks';

/**
 * Drawn on the CPU (Mesa's llvmpipe under a bare X server, SwiftShader, Windows' WARP), every
 * frame under a backdrop blur costs over 100 ms, so a click waits that long to show. Such pages
 * mark their root and the stylesheet leaves the glass surfaces translucent but unblurred.
 */
export type RendererKind = 'software' | 'gpu';

/** The root element's attribute the stylesheet reads. */
export const RENDERER_ATTRIBUTE = 'data-torlu-renderer';

const SOFTWARE_RENDERER_NAMES = /llvmpipe|softpipe|swiftshader|software|basic render driver/i;

/** A page without WebGL (null) is composited on the CPU as well. */
export function rendererKind(renderer: string | null): RendererKind {
  return renderer === null || SOFTWARE_RENDERER_NAMES.test(renderer) ? 'software' : 'gpu';
}

/** The unmasked WebGL renderer name, or null when the page gets no WebGL context. */
export function readWebGlRenderer(doc: Document): string | null {
  const gl = doc.createElement('canvas').getContext('webgl');
  if (!gl) return null;
  try {
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    return String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
  } finally {
    // A page may hold only a few WebGL contexts, and this one keeps a GPU-side surface until
    // collected: it is given back at once.
    gl.getExtension('WEBGL_lose_context')?.loseContext();
  }
}

export interface RendererCheck {
  root: HTMLElement;
  storage: PageStorage;
  /** The renderer's name, null without WebGL; may throw. */
  readRenderer(): string | null;
  /** Runs `probe` once the page's start-up no longer needs the main thread. */
  whenSettled(probe: () => void): void;
}

function isRendererKind(value: string | null): value is RendererKind {
  return value === 'software' || value === 'gpu';
}

/**
 * Applies the last start's answer at once, so the first paint already has it, then looks at the
 * renderer again later (the machine may have changed) and keeps the new answer for the next start.
 */
export function checkRenderer({ root, storage, readRenderer, whenSettled }: RendererCheck): void {
  const stored = storage.read(RENDERER_KIND_KEY);
  if (stored.ok && isRendererKind(stored.value)) root.setAttribute(RENDERER_ATTRIBUTE, stored.value);
  whenSettled(() => {
    let renderer: string | null;
    try {
      renderer = readRenderer();
    } catch {
      return;
    }
    const kind = rendererKind(renderer);
    root.setAttribute(RENDERER_ATTRIBUTE, kind);
    storage.write(RENDERER_KIND_KEY, kind);
  });
}

/** The longest wait for the first thread card; pages that never show one are checked after it. */
const FIRST_CARD_WAIT_MS = 10_000;
const IDLE_WAIT_MS = 2_000;

/** Runs `run` in an idle moment after the first thread card is on screen (or the wait is over). */
function afterStartUp(win: Window, run: () => void): void {
  let started = false;
  const start = () => {
    if (started) return;
    started = true;
    win.clearTimeout(timer);
    if (typeof win.requestIdleCallback === 'function') win.requestIdleCallback(run, { timeout: IDLE_WAIT_MS });
    else win.setTimeout(run, 0);
  };
  const timer = win.setTimeout(start, FIRST_CARD_WAIT_MS);
  afterFirstPaint(FIRST_THREAD_CARD_MARK, start);
}

/** Called by every page before its first render. */
export function startRendererCheck(win: Window): void {
  checkRenderer({
    root: win.document.documentElement,
    storage: createPageStorage(() => win.localStorage),
    readRenderer: () => readWebGlRenderer(win.document),
    whenSettled: (probe) => afterStartUp(win, probe),
  });
}

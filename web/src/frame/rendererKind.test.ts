import { afterEach, describe, expect, it, vi } from 'vitest';
import { memoryStorage } from '../testing/memoryStorage';
import { RENDERER_KIND_KEY } from './pageStorage';
import { checkRenderer, readWebGlRenderer, RENDERER_ATTRIBUTE, rendererKind } from './rendererKind';

describe('renderer kind', () => {
  it.each([
    ['llvmpipe (LLVM 15.0.6, 256 bits)', 'software'],
    ['Mesa/X.org, llvmpipe (LLVM 11.0.1, 256 bits)', 'software'],
    ['softpipe', 'software'],
    ['Google SwiftShader', 'software'],
    ['ANGLE (Google, Vulkan 1.1.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)', 'software'],
    ['Software Rasterizer', 'software'],
    ['ANGLE (Microsoft, Microsoft Basic Render Driver Direct3D11 vs_5_0 ps_5_0, D3D11)', 'software'],
    [null, 'software'],
    ['ANGLE (NVIDIA, NVIDIA GeForce RTX 3060 Direct3D11 vs_5_0 ps_5_0, D3D11)', 'gpu'],
    ['Mesa Intel(R) UHD Graphics 620 (KBL GT2)', 'gpu'],
    ['AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)', 'gpu'],
    ['Apple M1', 'gpu'],
    // Masked names (no debug extension) say nothing of the hardware: the page keeps its look.
    ['WebKit WebGL', 'gpu'],
    ['', 'gpu'],
  ])('%j is %s', (renderer, kind) => {
    expect(rendererKind(renderer)).toBe(kind);
  });
});

/** A canvas whose WebGL context reports `renderer`, and what the probe did with it. */
function fakeDocument(context: 'none' | 'masked' | 'unmasked' | 'throws') {
  const lost = vi.fn();
  const gl = {
    RENDERER: 0x1f01,
    getExtension(name: string) {
      if (name === 'WEBGL_lose_context') return { loseContext: lost };
      if (name === 'WEBGL_debug_renderer_info' && context !== 'masked') return { UNMASKED_RENDERER_WEBGL: 0x9246 };
      return null;
    },
    getParameter(id: number) {
      if (context === 'throws') throw new Error('context lost');
      return id === 0x9246 ? 'llvmpipe (LLVM 15.0.6, 256 bits)' : 'WebKit WebGL';
    },
  };
  const doc = {
    createElement: () => ({ getContext: () => (context === 'none' ? null : gl) }),
  } as unknown as Document;
  return { doc, lost };
}

describe('the WebGL probe', () => {
  it.each([
    ['unmasked', 'llvmpipe (LLVM 15.0.6, 256 bits)'],
    ['masked', 'WebKit WebGL'],
  ] as const)('reads the %s renderer name and gives its context back', (context, name) => {
    const { doc, lost } = fakeDocument(context);
    expect(readWebGlRenderer(doc)).toBe(name);
    expect(lost).toHaveBeenCalledOnce();
  });

  it('answers null without a WebGL context', () => {
    expect(readWebGlRenderer(fakeDocument('none').doc)).toBeNull();
  });

  it('gives the context back when reading it fails', () => {
    const { doc, lost } = fakeDocument('throws');
    expect(() => readWebGlRenderer(doc)).toThrow('context lost');
    expect(lost).toHaveBeenCalledOnce();
  });
});

describe('the renderer check', () => {
  const root = document.documentElement;
  afterEach(() => root.removeAttribute(RENDERER_ATTRIBUTE));

  /** Runs a check whose probe waits until the returned function is called. */
  function check(storage: ReturnType<typeof memoryStorage>, readRenderer: () => string | null) {
    let probe = () => {};
    checkRenderer({ root, storage, readRenderer, whenSettled: (run) => (probe = run) });
    return () => probe();
  }

  it.each([
    ['software', 'software'],
    ['gpu', 'gpu'],
    ['fast', null],
    [undefined, null],
  ])('applies a stored %j before the probe runs', (stored, applied) => {
    const storage = memoryStorage(stored === undefined ? {} : { [RENDERER_KIND_KEY]: stored });
    const readRenderer = vi.fn(() => 'llvmpipe');
    check(storage, readRenderer);
    expect(root.getAttribute(RENDERER_ATTRIBUTE)).toBe(applied);
    expect(readRenderer).not.toHaveBeenCalled();
  });

  it.each([
    [{}, 'llvmpipe (LLVM 15.0.6, 256 bits)', 'software'],
    [{}, null, 'software'],
    [{ [RENDERER_KIND_KEY]: 'software' }, 'Mesa Intel(R) UHD Graphics 620', 'gpu'],
    [{ [RENDERER_KIND_KEY]: 'gpu' }, 'Google SwiftShader', 'software'],
  ])('from %j and the renderer %j shows and keeps %s', (stored, renderer, kind) => {
    const storage = memoryStorage(stored);
    check(storage, () => renderer)();
    expect(root.getAttribute(RENDERER_ATTRIBUTE)).toBe(kind);
    expect(storage.data.get(RENDERER_KIND_KEY)).toBe(kind);
  });

  it('keeps the last answer and stores nothing when the probe fails', () => {
    const storage = memoryStorage({ [RENDERER_KIND_KEY]: 'software' });
    check(storage, () => {
      throw new Error('no canvas');
    })();
    expect(root.getAttribute(RENDERER_ATTRIBUTE)).toBe('software');
    expect(storage.data.get(RENDERER_KIND_KEY)).toBe('software');
  });

  it('still applies the probe’s answer when storage is disabled', () => {
    const probe = check(memoryStorage({}, true), () => 'llvmpipe');
    expect(root.hasAttribute(RENDERER_ATTRIBUTE)).toBe(false);
    probe();
    expect(root.getAttribute(RENDERER_ATTRIBUTE)).toBe('software');
  });
});

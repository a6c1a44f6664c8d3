import { fileURLToPath } from 'node:url';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

/** The root line height the base styles set (`html { line-height: 1.5 }`). */
const ROOT_LINE_HEIGHT = 1.5;

/** `N lh` as the same length in `em` at the root line height. */
function lowerLineHeightUnits(css: string): string {
  return css.replace(/(^|[\s:(,])(\d*\.?\d+)lh\b/g, (_, before: string, value: string) => {
    const em = Number((Number(value) * ROOT_LINE_HEIGHT).toFixed(4));
    return `${before}${em}em`;
  });
}

/**
 * The desktop shell's engine (Chromium 102) has no `lh` unit and the minifier
 * does not lower it; Tailwind's base styles use it for date and time fields.
 * Lowered in the finished stylesheets, so the engine drops no declaration.
 */
function lineHeightUnits(): Plugin {
  return {
    name: 'torlu-line-height-units',
    apply: 'build',
    generateBundle(_options, bundle) {
      for (const file of Object.values(bundle)) {
        if (file.type === 'asset' && file.fileName.endsWith('.css')) {
          file.source = lowerLineHeightUnits(String(file.source));
        }
      }
    },
  };
}

const fontsource = fileURLToPath(new URL('./node_modules/@fontsource', import.meta.url));

export default defineConfig({
  plugins: [react(), tailwindcss(), lineHeightUnits()],
  resolve: {
    alias: { '@fontsource-files': fontsource },
  },
  server: { port: 5173, strictPort: true },
  build: {
    // The desktop shell renders with Qt 6.4's web engine, which is Chromium 102:
    // scripts and styles are lowered to what it understands (media queries in
    // min-width form, colours without oklab or color-mix).
    target: 'chrome102',
    // The executable embeds this folder; the shell serves it under a strict
    // content security policy, so the output must stay one script and one
    // stylesheet with no inline code.
    outDir: '../dist',
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}'],
    // Generous for a machine shared with parallel builds; no test measures time.
    testTimeout: 30_000,
  },
});

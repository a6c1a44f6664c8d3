import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

const fontsource = fileURLToPath(new URL('./node_modules/@fontsource', import.meta.url));

export default defineConfig({
  plugins: [react(), tailwindcss()],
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
  },
});

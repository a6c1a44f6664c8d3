import { defineConfig } from 'vitest/config';

// Browser tests: the built page in Debian's Chromium, served from ../dist the
// way the desktop shell serves it (same paths, same content security policy).
export default defineConfig({
  test: {
    environment: 'node',
    include: ['e2e/**/*.e2e.ts'],
    globalSetup: ['e2e/globalSetup.ts'],
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 120_000,
  },
});

import { defineConfig } from 'vitest/config';

// Browser tests in the engine users get: the real `torlu` (Qt's web engine, Chromium 102) under
// its own X server, on a seeded database, driven through the engine's remote-debugging port.
export default defineConfig({
  test: {
    environment: 'node',
    include: ['engine/**/*.engine.ts'],
    globalSetup: ['engine/launchTorlu.ts'],
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 180_000,
  },
});

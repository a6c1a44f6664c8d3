import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { TestProject } from 'vitest/node';
import { serveDist } from './distServer';

export const DIST = fileURLToPath(new URL('../../dist', import.meta.url));

declare module 'vitest' {
  export interface ProvidedContext {
    baseUrl: string;
    distRoot: string;
  }
}

export default async function setup(project: TestProject) {
  if (!existsSync(`${DIST}/index.html`)) {
    // The test runner sets NODE_ENV=test, which would give a development build of React.
    execFileSync('npm', ['run', 'build'], {
      cwd: fileURLToPath(new URL('..', import.meta.url)),
      stdio: 'inherit',
      env: { ...process.env, NODE_ENV: 'production' },
    });
  }
  const server = await serveDist(DIST);
  project.provide('baseUrl', server.url);
  project.provide('distRoot', DIST);
  return () => server.close();
}

import { createHash } from 'node:crypto';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { extname, join, relative } from 'node:path';

const CONTENT_TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.woff2': 'font/woff2',
  '.ico': 'image/x-icon',
};

export function listFiles(root: string): string[] {
  const out: string[] = [];
  const walk = (dir: string) => {
    for (const name of readdirSync(dir)) {
      const path = join(dir, name);
      if (statSync(path).isDirectory()) walk(path);
      else out.push('/' + relative(root, path).split('\\').join('/'));
    }
  };
  walk(root);
  return out.sort();
}

/** The policy the shell sends with the page: its own policy plus the digest of every script file. */
export function pagePolicy(root: string): string {
  const digests = listFiles(root)
    .filter((f) => f.endsWith('.js'))
    .map((f) => `'sha256-${createHash('sha256').update(readFileSync(join(root, f))).digest('base64')}'`);
  return [
    "default-src 'self'",
    "style-src 'self' 'unsafe-inline'",
    `script-src 'self' ${digests.join(' ')}`,
    "font-src 'self' data:",
    "img-src 'self' data: asset:",
  ].join('; ');
}

/** Serves the build output like the shell: unknown paths get the page, queries are ignored. */
export async function serveDist(root: string): Promise<{ url: string; close(): Promise<void> }> {
  const files = new Set(listFiles(root));
  const policy = pagePolicy(root);
  const server: Server = createServer((request, response) => {
    let path = new URL(request.url ?? '/', 'http://localhost').pathname;
    if (path === '/') path = '/index.html';
    if (!files.has(path)) path = '/index.html';
    const headers: Record<string, string> = { 'Content-Type': CONTENT_TYPES[extname(path)] ?? 'application/octet-stream' };
    if (path.endsWith('.html')) headers['Content-Security-Policy'] = policy;
    response.writeHead(200, headers);
    response.end(readFileSync(join(root, path)));
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}`,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}

import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const here = dirname(fileURLToPath(import.meta.url));
const read = (name: string) => readFileSync(join(here, name), 'utf8');

/**
 * The native records' keys, in order, as a native test writes and checks them; the interfaces
 * of types.ts must say the same, or a page reads a key the native side never sends.
 */
const recordKeys: Record<string, string[]> = JSON.parse(read('recordKeys.json'));

/** Each exported interface of a TypeScript source with its keys in declaration order. */
function interfaceKeys(source: string): Map<string, string[]> {
  const interfaces = new Map<string, string[]>();
  for (const [, name, body] of source.matchAll(/^export interface (\w+) \{\n([^}]*)^\}/gm)) {
    const keys = [...body.matchAll(/^ {2}(\w+)\??:/gm)].map(([, key]) => key);
    interfaces.set(name, keys);
  }
  return interfaces;
}

const typed = interfaceKeys(read('types.ts'));

describe('the record types', () => {
  it.each(Object.entries(recordKeys))('%s has the native keys in their order', (name, keys) => {
    expect(typed.get(name)).toEqual(keys);
  });

  it('declares no record the native side does not write', () => {
    expect([...typed.keys()].sort()).toEqual(Object.keys(recordKeys).sort());
  });

  it('reads keys the way the interfaces are written', () => {
    const sample = interfaceKeys(
      'export interface A {\n  one: string;\n  twoOptional?: number | null;\n  kind: \'a\' | string;\n}\n',
    );
    expect(sample.get('A')).toEqual(['one', 'twoOptional', 'kind']);
  });
});

/**
 * A small reader of a built stylesheet, enough to list what the engine must understand: every
 * block at-rule with its condition, every selector, every declaration, every descriptor rule.
 * It knows strings, comments, backslash escapes and parentheses, which is all a minified
 * stylesheet needs; it does not validate anything itself.
 */

export type CssNode =
  | { type: 'rule'; selector: string; body: CssNode[] }
  | { type: 'at-block'; name: string; prelude: string; body: CssNode[]; text: string }
  | { type: 'at-statement'; name: string; text: string }
  | { type: 'declaration'; property: string; value: string; important: boolean };

/** One thing the engine has to accept, with the `@supports` conditions it sits under. */
export type CssCheck = { supports: string[]; where: string } & (
  | { kind: 'block'; name: string; prelude: string }
  | { kind: 'statement'; text: string }
  | { kind: 'selector'; selector: string }
  | { kind: 'nested-rule'; selector: string }
  | { kind: 'declaration'; property: string; value: string; important: boolean }
  | { kind: 'descriptor-rule'; name: string; text: string; descriptors: string[] }
);

/** At-rules whose body holds descriptors rather than rules. */
const DESCRIPTOR_RULES = new Set(['font-face', 'property', 'page', 'counter-style', 'font-palette-values']);

/** The index of the first of `stops` at nesting level zero from `start`, or the text's length. */
function scanTo(text: string, start: number, stops: string): number {
  let depth = 0;
  for (let i = start; i < text.length; i++) {
    const c = text[i];
    if (c === '\\') {
      i++;
    } else if (c === '"' || c === "'") {
      for (i++; i < text.length && text[i] !== c; i++) if (text[i] === '\\') i++;
    } else if (c === '/' && text[i + 1] === '*') {
      const close = text.indexOf('*/', i + 2);
      i = close < 0 ? text.length : close + 1;
    } else if (c === '(' || c === '[') {
      depth++;
    } else if (c === ')' || c === ']') {
      depth--;
    } else if (depth === 0 && stops.includes(c)) {
      return i;
    }
  }
  return text.length;
}

/** The index of the `}` that closes the block opened at `open`. */
function blockEnd(text: string, open: number): number {
  let level = 1;
  let i = open + 1;
  while (i < text.length) {
    const next = scanTo(text, i, '{}');
    if (next >= text.length) return text.length;
    level += text[next] === '{' ? 1 : -1;
    if (level === 0) return next;
    i = next + 1;
  }
  return text.length;
}

const stripComments = (text: string) => text.replace(/\/\*[\s\S]*?\*\//g, ' ').trim();

function declaration(text: string): CssNode | null {
  const colon = scanTo(text, 0, ':');
  if (colon >= text.length) return null;
  let value = text.slice(colon + 1).trim();
  const important = /!\s*important$/i.test(value);
  if (important) value = value.replace(/!\s*important$/i, '').trim();
  return { type: 'declaration', property: text.slice(0, colon).trim(), value, important };
}

export function parseCss(text: string, start = 0, end = text.length): CssNode[] {
  const nodes: CssNode[] = [];
  let i = start;
  while (i < end) {
    const stop = Math.min(scanTo(text, i, '{;}'), end);
    const head = stripComments(text.slice(i, stop));
    if (stop < end && text[stop] === '{') {
      const close = Math.min(blockEnd(text, stop), end);
      if (head.startsWith('@')) {
        const name = /^@([\w-]+)/.exec(head)?.[1] ?? '';
        nodes.push({
          type: 'at-block',
          name,
          prelude: head.slice(name.length + 1).trim(),
          body: parseCss(text, stop + 1, close),
          text: text.slice(i, close + 1).trim(),
        });
      } else {
        nodes.push({ type: 'rule', selector: head, body: parseCss(text, stop + 1, close) });
      }
      i = close + 1;
      continue;
    }
    if (head.startsWith('@')) {
      nodes.push({ type: 'at-statement', name: /^@([\w-]+)/.exec(head)?.[1] ?? '', text: `${head};` });
    } else if (head !== '') {
      const node = declaration(head);
      if (node) nodes.push(node);
    }
    i = stop + 1;
  }
  return nodes;
}

/** Prefixed for another engine: Gecko's and old Edge's own properties, selectors and values. */
export function forOtherEngine(text: string): boolean {
  return /(^|[^\w-])-(moz|ms|o)-/.test(text);
}

/**
 * A prefixed declaration next to its standard form in the same rule is another engine's fallback
 * (Safari's `-webkit-text-decoration` beside `text-decoration`): only the standard form must hold.
 */
function isPrefixedFallback(property: string, siblings: CssNode[]): boolean {
  const standard = property.replace(/^-(webkit|moz|ms|o)-/, '');
  return standard !== property && siblings.some((node) => node.type === 'declaration' && node.property === standard);
}

/** Everything in `nodes` the engine must accept, in stylesheet order. */
export function listChecks(nodes: CssNode[], supports: string[] = [], where = '', inRule = false): CssCheck[] {
  const checks: CssCheck[] = [];
  for (const node of nodes) {
    if (node.type === 'declaration') {
      if (node.property.startsWith('--') || forOtherEngine(`${node.property}:${node.value}`)) continue;
      if (isPrefixedFallback(node.property, nodes)) continue;
      checks.push({ kind: 'declaration', property: node.property, value: node.value, important: node.important, supports, where });
    } else if (node.type === 'rule') {
      if (forOtherEngine(node.selector)) continue;
      const place = `${where}${node.selector}`;
      checks.push(
        inRule
          ? { kind: 'nested-rule', selector: node.selector, supports, where }
          : { kind: 'selector', selector: node.selector, supports, where },
      );
      checks.push(...listChecks(node.body, supports, `${place} `, true));
    } else if (node.type === 'at-statement') {
      if (node.name === 'charset' || node.name === 'import') continue;
      checks.push({ kind: 'statement', text: node.text, supports, where });
    } else if (DESCRIPTOR_RULES.has(node.name)) {
      const descriptors = node.body.flatMap((child) => (child.type === 'declaration' ? [child.property] : []));
      checks.push({ kind: 'descriptor-rule', name: node.name, text: node.text, descriptors, supports, where });
    } else if (node.name === 'keyframes' || node.name === '-webkit-keyframes') {
      checks.push({ kind: 'block', name: node.name, prelude: node.prelude, supports, where });
      for (const frame of node.body) {
        if (frame.type === 'rule') checks.push(...listChecks(frame.body, supports, `${where}@${node.name} ${frame.selector} `, true));
      }
    } else {
      checks.push({ kind: 'block', name: node.name, prelude: node.prelude, supports, where });
      const inner = node.name === 'supports' ? [...supports, node.prelude] : supports;
      checks.push(...listChecks(node.body, inner, `${where}@${node.name} ${node.prelude} `, inRule));
    }
  }
  return checks;
}

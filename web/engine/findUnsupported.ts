import type { CssCheck } from './cssRules';

/**
 * Runs inside the engine: every check the engine does not accept. A rule is tried in a fresh
 * constructed sheet (a dropped at-rule or selector leaves it empty, an unknown media feature
 * turns the query into "not all"), a declaration on a fresh style (a property the engine does not
 * know, or a value it cannot parse, leaves it empty). What sits under an `@supports` condition the
 * engine answers false for is skipped, as the engine never applies it. Self-contained: it is
 * serialised and evaluated in the page.
 */
export function findUnsupported(checks: CssCheck[]): string[] {
  const failures: string[] = [];
  const sheet = (text: string): CSSStyleSheet | null => {
    const made = new CSSStyleSheet();
    try {
      made.replaceSync(text);
    } catch {
      return null;
    }
    return made;
  };
  const probe = document.createElement('div').style;
  for (const check of checks) {
    if (check.supports.some((condition) => !CSS.supports(condition))) continue;
    if (check.kind === 'block') {
      const rule = sheet(`@${check.name} ${check.prelude}{}`)?.cssRules[0];
      if (!rule) failures.push(`${check.where}@${check.name} ${check.prelude}`);
      else if (rule instanceof CSSMediaRule && rule.media.mediaText.includes('not all') && !check.prelude.includes('not all'))
        failures.push(`${check.where}@media ${check.prelude}`);
    } else if (check.kind === 'statement') {
      if (sheet(check.text)?.cssRules.length !== 1) failures.push(`${check.where}${check.text}`);
    } else if (check.kind === 'selector') {
      if (sheet(`${check.selector}{}`)?.cssRules.length !== 1) failures.push(`${check.where}${check.selector}`);
    } else if (check.kind === 'nested-rule') {
      if (!CSS.supports('selector(&)')) failures.push(`${check.where}${check.selector} (nested)`);
    } else if (check.kind === 'declaration') {
      probe.cssText = `${check.property}:${check.value}${check.important ? '!important' : ''}`;
      if (probe.length === 0) failures.push(`${check.where}{${check.property}:${check.value}}`);
    } else {
      const rule = sheet(check.text)?.cssRules[0];
      if (!rule) failures.push(`${check.where}${check.text}`);
      else if (rule instanceof CSSFontFaceRule)
        for (const descriptor of check.descriptors)
          if (rule.style.getPropertyValue(descriptor) === '') failures.push(`${check.where}@font-face ${descriptor}`);
    }
  }
  return failures;
}

import { describe, expect, it } from 'vitest';
import { isOpenable, updatedAgeLabel } from './detailText';

describe('updatedAgeLabel', () => {
  const now = 2_000_000;
  it.each([
    [now + 60, 'Updated just now'],
    [now - 89, 'Updated just now'],
    [now - 90, 'Updated 1m ago'],
    [now - 300, 'Updated 5m ago'],
    [now - 3600, 'Updated 1h ago'],
    [now - 3 * 86_400, 'Updated 72h ago'],
  ])('updated at %i reads %s', (updatedAt, label) => {
    expect(updatedAgeLabel(updatedAt, now)).toBe(label);
  });
});

describe('isOpenable', () => {
  it.each([
    ['C:\\Users\\demo\\report.docx', true],
    ['https://example.com/a', true],
    ['http://intranet', true],
    ['pwsh.exe', false],
    ['report.docx', false],
    ['/home/demo/report.docx', true],
    ['/home/demo/Quarterly reviews/Harbor brief.docx', true],
    ['D:\\', true],
    ['home/demo/report.docx', false],
    ['~/report.docx', false],
    ['Editing in the background', false],
  ])('%s is openable: %s', (pathOrProcess, openable) => {
    expect(isOpenable({ pathOrProcess })).toBe(openable);
  });
});

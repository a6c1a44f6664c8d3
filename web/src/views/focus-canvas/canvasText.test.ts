import { describe, expect, it } from 'vitest';
import type { WorkThread } from '../../records/types';
import { answerSourceLabel, distinctByTitle, itemCountLabel, relativeAge, shortLocationLabel } from './canvasText';

const thread = (threadId: string, title: string) => ({ threadId, title }) as WorkThread;

describe('distinctByTitle', () => {
  it('keeps the first thread of each title key', () => {
    const list = [
      thread('a', 'Budget - Q3'),
      thread('b', 'budget - summary'),
      thread('c', '  BUDGET  - other'),
      thread('d', 'Report'),
      thread('e', ' - Report'),
      thread('f', ' - report'),
    ];
    // " - Report" is keyed by its whole text, so it is not the same as "Report".
    expect(distinctByTitle(list).map((t) => t.threadId)).toEqual(['a', 'd', 'e']);
  });
});

describe('relativeAge', () => {
  const now = 1_000_000;
  it.each([
    [now + 500, 'Just now'],
    [now - 89, 'Just now'],
    [now - 90, '1m ago'],
    [now - 3599, '59m ago'],
    [now - 3600, '1h ago'],
    [now - 86_399, '23h ago'],
    [now - 86_400, '1d ago'],
    [now - 3 * 86_400 - 5, '3d ago'],
  ])('updated at %i reads %s', (updatedAt, label) => {
    expect(relativeAge(updatedAt, now)).toBe(label);
  });
});

describe('shortLocationLabel', () => {
  it.each([
    ['https://www.example.com/', 'www.example.com'],
    ['https://example.com', 'example.com'],
    ['http://example.com:8080/a/b?q=1#top', 'example.com/a/b'],
    ['https://example.com/abcdefghijklmnopqrstuvwxyz', 'example.com/abcdefghijklmnopqrstu'],
    ['https://example.com/a b', 'example.com/a%20b'],
    ['https://exa mple.com/', 'https://exa mple.com/'],
    ['C:\\Users\\demo\\notes.txt', 'notes.txt'],
    ['/home/demo/src/main.rs', 'main.rs'],
    ['C:\\Users\\demo\\Projects\\', 'C:\\Users\\demo\\Projects\\'],
    ['/home/demo/Projects/', '/home/demo/Projects/'],
    ['httpd.conf', 'httpd.conf'],
  ])('%s is labelled %s', (uri, label) => {
    expect(shortLocationLabel(uri)).toBe(label);
  });
});

describe('answerSourceLabel', () => {
  it.each([
    ['orvane_cloud_ai', 'aws_gateway', 'Orvane Cloud AI · AWS Bedrock'],
    ['orvane_cloud_ai', null, 'Orvane Cloud AI'],
    ['orvane_cloud_ai', 'other', 'Orvane Cloud AI'],
    ['local_recall', 'aws_gateway', 'Local Recall'],
    [null, null, 'Local Recall'],
  ])('source %s with backend %s reads %s', (source, aiBackend, label) => {
    expect(answerSourceLabel({ source, aiBackend })).toBe(label);
  });
});

it('counts items in singular and plural', () => {
  expect([0, 1, 4].map(itemCountLabel)).toEqual(['0 items', '1 item', '4 items']);
});

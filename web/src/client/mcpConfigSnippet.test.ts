import { describe, expect, it } from 'vitest';
import { CLOUD_BASE_URL, SAMPLE_DATABASE_PATH, SAMPLE_SERVER_PATH } from './cloudAddress';
import { buildSampleConfigSnippet, insertPersonalToken, TOKEN_PLACEHOLDER } from './mcpConfigSnippet';

describe('sample assistant configuration', () => {
  const remote = `${CLOUD_BASE_URL}/mcp`;
  const bearer = { Authorization: `Bearer ${TOKEN_PLACEHOLDER}` };
  it.each([
    [
      'opencode',
      'local',
      {
        mcp: {
          'orvane-torlu': {
            type: 'local',
            command: [SAMPLE_SERVER_PATH],
            environment: { ORVANE_TORLU_DB: SAMPLE_DATABASE_PATH },
            enabled: true,
          },
        },
      },
    ],
    ['opencode', 'remote', { mcp: { 'orvane-torlu': { type: 'remote', url: remote, headers: bearer, enabled: true } } }],
    [
      'claude',
      'local',
      { mcpServers: { 'orvane-torlu': { command: SAMPLE_SERVER_PATH, args: [], env: { ORVANE_TORLU_DB: SAMPLE_DATABASE_PATH } } } },
    ],
    ['cursor', 'remote', { mcpServers: { 'orvane-torlu': { url: remote, transport: 'streamable-http', headers: bearer } } }],
  ])('%s %s', (client, mode, expected) => {
    const text = buildSampleConfigSnippet(client, mode);
    expect(JSON.parse(text)).toEqual(expected);
    expect(text).toBe(JSON.stringify(expected, null, 2));
  });
});

describe('personal token insertion', () => {
  const text = `{"a": "Bearer ${TOKEN_PLACEHOLDER}", "b": "${TOKEN_PLACEHOLDER}"}`;

  it.each([undefined, '', '   '])('keeps the placeholder for the token %j', (token) => {
    expect(insertPersonalToken(text, token)).toBe(text);
  });

  it('inserts the trimmed token in the first placeholder only', () => {
    expect(JSON.parse(insertPersonalToken(text, '  ot_pat_abc  '))).toEqual({
      a: 'Bearer ot_pat_abc',
      b: TOKEN_PLACEHOLDER,
    });
  });

  it.each([
    ['a quote that would close the string', 'x", "command": "calc.exe'],
    ['a backslash and control characters', 'a\\b\n\tc'],
    ['replacement patterns', "$&$'$`$1"],
  ])('keeps %s inside the JSON string', (_what, token) => {
    const result = JSON.parse(insertPersonalToken(text, token));
    expect(result.a).toBe(`Bearer ${token.trim()}`);
    expect(Object.keys(result)).toEqual(['a', 'b']);
  });
});

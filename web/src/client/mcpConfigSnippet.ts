import { CLOUD_BASE_URL, SAMPLE_DATABASE_PATH, SAMPLE_SERVER_PATH } from './cloudAddress';

export const TOKEN_PLACEHOLDER = '<YOUR_OT_MCP_TOKEN>';

/** The configuration text an assistant client runs, built in the page when no native side exists. */
export function buildSampleConfigSnippet(client: string, mode: string): string {
  const local = mode === 'local';
  const remote = `${CLOUD_BASE_URL}/mcp`;
  const authorization = { Authorization: `Bearer ${TOKEN_PLACEHOLDER}` };
  let document: unknown;
  if (client === 'opencode') {
    const server = local
      ? { type: 'local', command: [SAMPLE_SERVER_PATH], environment: { ORVANE_TORLU_DB: SAMPLE_DATABASE_PATH }, enabled: true }
      : { type: 'remote', url: remote, headers: authorization, enabled: true };
    document = { mcp: { 'orvane-torlu': server } };
  } else {
    const server = local
      ? { command: SAMPLE_SERVER_PATH, args: [], env: { ORVANE_TORLU_DB: SAMPLE_DATABASE_PATH } }
      : { url: remote, transport: 'streamable-http', headers: authorization };
    document = { mcpServers: { 'orvane-torlu': server } };
  }
  return JSON.stringify(document, null, 2);
}

/**
 * Puts a personal token in place of the first placeholder. The placeholder
 * stands inside a JSON string, and the token comes from the cloud service, so
 * it is escaped as a JSON string body: a quote or backslash in it must not be
 * able to change the configuration an assistant client will run.
 */
export function insertPersonalToken(text: string, token?: string): string {
  const trimmed = token?.trim() ?? '';
  if (trimmed === '') return text;
  const escaped = JSON.stringify(trimmed).slice(1, -1);
  // A replacer function keeps "$&"-style sequences in the token literal.
  return text.replace(TOKEN_PLACEHOLDER, () => escaped);
}

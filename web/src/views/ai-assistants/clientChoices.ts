export const CLIENT_CHOICES = [
  { id: 'claude', label: 'Claude Desktop' },
  { id: 'cursor', label: 'Cursor' },
  { id: 'opencode', label: 'OpenCode' },
] as const;

export function clientLabel(client: string): string {
  if (client === 'claude') return 'Claude Desktop';
  if (client === 'cursor') return 'Cursor';
  return 'OpenCode';
}

/** The token's label names the client it was made for, so the user can tell keys apart later. */
export function personalKeyLabel(client: string): string {
  return `${client} Remote MCP`;
}

export function keyIssueFailureText(reason: unknown): string {
  return reason instanceof Error ? reason.message : 'Sign in inside Vault first to generate a key';
}

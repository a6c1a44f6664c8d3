import { act as flush, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sampleGatePolicies, sampleSettings } from '../../client/demo/sampleVault';
import { sampleMcpStatus } from '../../client/demo/sampleViews';
import { buildSampleConfigSnippet, insertPersonalToken } from '../../client/mcpConfigSnippet';
import type { McpStatus } from '../../records/types';
import { AiAssistantsView, type AiAssistantsViewProps } from '../AiAssistantsView';

const client = vi.hoisted(() => ({
  getMcpConfigSnippet: vi.fn<(client: string, mode: string, token?: string) => Promise<string>>(),
  issuePersonalMcpToken: vi.fn<(label?: string) => Promise<string>>(),
}));
vi.mock('../../client/pageClient', () => ({ commandClient: client }));

const sampleConfig = (c: string, m: string, token?: string) =>
  Promise.resolve(insertPersonalToken(buildSampleConfigSnippet(c, m), token));

beforeEach(() => {
  client.getMcpConfigSnippet.mockReset().mockImplementation(sampleConfig);
  client.issuePersonalMcpToken.mockReset().mockResolvedValue('  pat_fresh_key  ');
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const linked = { ...sampleSettings(1000, ''), syncMode: 'pro_cloud', accountEmail: 'dev@example.test' };

function renderView(overrides: Partial<AiAssistantsViewProps> = {}) {
  const props: AiAssistantsViewProps = {
    mcp: sampleMcpStatus(sampleGatePolicies()),
    settings: linked,
    onSetGate: vi.fn(async () => {}),
    onSendBriefToOrvane: vi.fn(async () => {}),
    onShowToast: vi.fn(),
    ...overrides,
  };
  const view = render(<AiAssistantsView {...props} />);
  return { props, view };
}

const settle = () => flush(async () => {});
const button = (name: string | RegExp) => screen.getByRole('button', { name }) as HTMLButtonElement;
const configText = () => screen.getByTestId('config-text').textContent ?? '';

describe('configuration text and personal key', () => {
  it('asks for Claude Desktop on this PC at mount and again for every choice', async () => {
    renderView();
    await settle();
    expect(client.getMcpConfigSnippet).toHaveBeenLastCalledWith('claude', 'local', '');
    fireEvent.click(button('Remote Cloud'));
    fireEvent.click(button('Cursor'));
    await settle();
    expect(client.getMcpConfigSnippet).toHaveBeenLastCalledWith('cursor', 'remote', '');
  });

  it('without a cloud link: remote text keeps the placeholder and there is no key button', async () => {
    renderView({ settings: { ...linked, syncMode: 'local_only' } });
    fireEvent.click(button('Remote Cloud'));
    fireEvent.click(button('View Config'));
    await settle();
    expect(configText()).toContain('Bearer <YOUR_OT_MCP_TOKEN>');
    expect(screen.queryByRole('button', { name: /Generate Key/ })).toBeNull();
  });

  it('puts a generated key, trimmed, into every later text of the mount', async () => {
    const { props, view } = renderView();
    fireEvent.click(button('Remote Cloud'));
    fireEvent.click(button('Generate Key'));
    await settle();
    expect(client.issuePersonalMcpToken).toHaveBeenCalledWith('claude Remote MCP');
    expect(props.onShowToast).toHaveBeenCalledWith('Personal Remote Cloud key generated');
    expect(configText()).toContain('"Authorization": "Bearer pat_fresh_key"');
    expect(button('Rotate Key')).toBeTruthy();

    fireEvent.click(button('Cursor'));
    await settle();
    expect(configText()).toContain('Bearer pat_fresh_key');
    fireEvent.click(button('This PC'));
    await settle();
    expect(configText()).not.toContain('pat_fresh_key');
    expect(configText()).toContain('mcpServers');

    view.unmount();
    renderView();
    fireEvent.click(button('Remote Cloud'));
    expect(button('Generate Key')).toBeTruthy();
  });

  it('reports an error object, else the sign-in hint, and blocks the button while issuing', async () => {
    let reject: (reason: unknown) => void = () => {};
    client.issuePersonalMcpToken
      .mockImplementationOnce(() => new Promise((_, no) => (reject = no)))
      .mockRejectedValueOnce(new Error('Token limit reached'));
    const { props } = renderView();
    fireEvent.click(button('Remote Cloud'));
    fireEvent.click(button('Generate Key'));
    expect(button('Generating...').disabled).toBe(true);
    await flush(async () => reject('Could not reach the TORLU cloud.'));
    expect(props.onShowToast).toHaveBeenLastCalledWith('Sign in inside Vault first to generate a key');
    fireEvent.click(button('Generate Key'));
    await settle();
    expect(props.onShowToast).toHaveBeenLastCalledWith('Token limit reached');
    expect(button('Generate Key').disabled).toBe(false);
  });

  it('keeps only the newest answer when requests overlap, and the old text when one fails', async () => {
    const answers: Record<string, (text: string) => void> = {};
    const failures: Record<string, (reason: unknown) => void> = {};
    client.getMcpConfigSnippet.mockImplementation(
      (c) => new Promise((resolve, reject) => ((answers[c] = resolve), (failures[c] = reject))),
    );
    renderView();
    fireEvent.click(button('View Config'));
    fireEvent.click(button('Cursor'));
    await flush(async () => answers.cursor('cursor text'));
    await flush(async () => answers.claude('late claude text'));
    expect(configText()).toBe('cursor text');
    fireEvent.click(button('OpenCode'));
    await flush(async () => failures.opencode('no answer'));
    expect(configText()).toBe('cursor text');
  });

  it('copies the text and reports it for 1 800 ms; reports a refused clipboard', async () => {
    vi.useFakeTimers();
    const writeText = vi.fn(() => Promise.resolve());
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    const { props } = renderView();
    await settle();
    fireEvent.click(button('OpenCode'));
    await settle();
    fireEvent.click(button('Copy Setup'));
    await settle();
    expect(writeText).toHaveBeenCalledWith(buildSampleConfigSnippet('opencode', 'local'));
    expect(props.onShowToast).toHaveBeenLastCalledWith('Copied setup for OpenCode');
    expect(button('Copied')).toBeTruthy();
    await flush(async () => vi.advanceTimersByTime(1800));
    expect(button('Copy Setup')).toBeTruthy();

    writeText.mockRejectedValueOnce(new Error('denied'));
    fireEvent.click(button('Copy Setup'));
    await settle();
    expect(props.onShowToast).toHaveBeenLastCalledWith('Unable to access clipboard');
    expect(button('Copy Setup')).toBeTruthy();
  });
});

describe('client cards, gates and hand-off', () => {
  it('shows Ready or Standby with the tools of every client', () => {
    const status = sampleMcpStatus(sampleGatePolicies());
    const clients = status.clients.map((c, i) => ({ ...c, connected: i !== 1 }));
    renderView({ mcp: { ...status, clients } });
    const cards = document.querySelectorAll('[data-client]');
    expect(cards).toHaveLength(clients.length);
    expect(cards[1].textContent).toContain('Standby');
    expect(cards[1].textContent).toContain(clients[1].tools[0]);
    expect(cards[0].textContent).toContain('Ready');
  });

  it('flips one gate of the status policies; without a status all are on and nothing is sent', () => {
    const mcp: McpStatus = { ...sampleMcpStatus(sampleGatePolicies()), policies: { ...sampleGatePolicies(), shareActiveThreadOnly: false } };
    const { props } = renderView({ mcp });
    const gate = screen.getByRole('switch', { name: 'Share active workspace only' });
    expect(gate.getAttribute('aria-checked')).toBe('false');
    fireEvent.click(gate);
    expect(props.onSetGate).toHaveBeenCalledWith('shareActiveThreadOnly', true);
    cleanup();

    const empty = renderView({ mcp: null });
    expect(document.querySelectorAll('[data-client]')).toHaveLength(0);
    const gates = screen.getAllByRole('switch');
    expect(gates.map((g) => g.getAttribute('aria-checked'))).toEqual(['true', 'true', 'true']);
    gates.forEach((g) => fireEvent.click(g));
    expect(empty.props.onSetGate).not.toHaveBeenCalled();
  });

  it('blocks the hand-off button while it runs, also when it fails', async () => {
    let fail: (reason: unknown) => void = () => {};
    const { props } = renderView({ onSendBriefToOrvane: vi.fn(() => new Promise<void>((_, reject) => (fail = reject))) });
    fireEvent.click(button("Send Today's Brief to Orvane →"));
    expect(button('Preparing Handoff...').disabled).toBe(true);
    await flush(async () => fail('clipboard busy'));
    expect(button("Send Today's Brief to Orvane →").disabled).toBe(false);
    expect(props.onShowToast).not.toHaveBeenCalled();
  });
});

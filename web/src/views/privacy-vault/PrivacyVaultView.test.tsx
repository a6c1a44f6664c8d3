import { act as flush, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { samplePrimitives, samplePrivacyStats, sampleSettings, sampleVault } from '../../client/demo/sampleVault';
import { DEFAULT_HEALTH } from '../../frame/defaultHealth';
import type { SettingsEdit } from '../../frame/recordChains';
import type { UserSettings } from '../../records/types';
import { PrivacyVaultView, type PrivacyVaultViewProps } from '../PrivacyVaultView';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const settings = (changes: Partial<UserSettings> = {}): UserSettings => ({ ...sampleSettings(1000, ''), ...changes });

function renderVault(overrides: Partial<PrivacyVaultViewProps> = {}) {
  const props: PrivacyVaultViewProps = {
    health: DEFAULT_HEALTH,
    settings: settings(),
    privacyStats: samplePrivacyStats(1000),
    vaultPolicy: sampleVault(),
    primitives: samplePrimitives(),
    onChangeCollectorState: vi.fn(async () => {}),
    onPauseMinutes: vi.fn(async () => {}),
    onTogglePrimitive: vi.fn(async () => {}),
    onChangeSettings: vi.fn(async () => {}),
    onStartLogin: vi.fn(async () => {}),
    onCompletePairing: vi.fn(async () => {}),
    onLogout: vi.fn(async () => {}),
    onOpenSettings: vi.fn(),
    ...overrides,
  };
  const view = render(<PrivacyVaultView {...props} />);
  return { props, rerender: (changes: Partial<PrivacyVaultViewProps>) => view.rerender(<PrivacyVaultView {...props} {...changes} />) };
}

const settle = () => flush(async () => {});
/** The settings the view's last change makes of `base`. */
const lastEditOf = (props: PrivacyVaultViewProps, base: UserSettings) => {
  const edit = vi.mocked(props.onChangeSettings).mock.lastCall?.[0] as SettingsEdit;
  return edit(base);
};
const shieldSwitch = () => screen.getByRole('switch', { name: 'Private Shield' });

describe('Private Shield and capture pause', () => {
  it.each([
    ['live', false, false, 'Automatic privacy guard active', 'shield'],
    ['shield', false, true, 'Strict local redaction active', 'live'],
    ['live', true, true, 'Strict local redaction active', 'live'],
  ])('state %s with policy shield %s: switch on %s', (state, privateShield, on, text, sent) => {
    const { props } = renderVault({
      health: { ...DEFAULT_HEALTH, state },
      vaultPolicy: privateShield ? { ...sampleVault(), privateShield } : null,
    });
    expect(shieldSwitch().getAttribute('aria-checked')).toBe(String(on));
    expect(screen.getByText(text)).toBeTruthy();
    fireEvent.click(shieldSwitch());
    expect(props.onChangeCollectorState).toHaveBeenCalledWith(sent);
  });

  it('draws Live selected unless paused, also in shield mode, and sends the pause minutes', () => {
    const { props, rerender } = renderVault({ health: { ...DEFAULT_HEALTH, state: 'shield' } });
    expect(screen.getByRole('button', { name: 'Live' }).getAttribute('aria-pressed')).toBe('true');
    for (const [label, minutes] of [['Live', 0], ['Pause 1 Hour', 60], ['Pause Indefinitely', -1]] as const) {
      fireEvent.click(screen.getByRole('button', { name: label }));
      expect(props.onPauseMinutes).toHaveBeenLastCalledWith(minutes);
    }
    rerender({ health: { ...DEFAULT_HEALTH, state: 'paused', isPaused: true } });
    expect(screen.getByRole('button', { name: 'Live' }).getAttribute('aria-pressed')).toBe('false');
  });

  it('counts protected items: four reasons of eight, zero without statistics', () => {
    const stats = samplePrivacyStats(1000);
    const { rerender } = renderVault({ privacyStats: stats });
    expect(screen.getByTestId('blocked-total').textContent).toBe(`${stats.totalBlocked} blocked`);
    expect(document.querySelectorAll('[data-reason]')).toHaveLength(4);
    rerender({ privacyStats: null });
    expect(screen.getByTestId('blocked-total').textContent).toBe('0 blocked');
    expect(document.querySelectorAll('[data-reason]')).toHaveLength(0);
  });
});

describe('never-record lists', () => {
  const field = (name: string) => screen.getByRole('textbox', { name }) as HTMLInputElement;
  const add = (name: string, text: string) => {
    fireEvent.change(field(name), { target: { value: text } });
    fireEvent.submit(field(name).form!);
  };

  it.each([
    ['Never record these apps', '  Signal.EXE ', { blockedApps: ['Signal.EXE'] }],
    ['Never record these websites', '  MyBank.COM ', { blockedDomains: ['mybank.com'] }],
  ])('%s: stores the entry trimmed and empties the field', async (name, typed, change) => {
    const { props } = renderVault();
    add(name, typed);
    await settle();
    expect(lastEditOf(props, settings())).toEqual(settings(change));
    expect(field(name).value).toBe('');
  });

  it('empties the field without saving for a duplicate, keeps blanks and unsaved text', async () => {
    const saveFails = vi.fn(() => Promise.reject('database is locked'));
    const { props } = renderVault({ settings: settings({ blockedDomains: ['mybank.com'] }), onChangeSettings: saveFails });
    add('Never record these websites', ' MYBANK.com');
    await settle();
    expect(field('Never record these websites').value).toBe('');
    add('Never record these websites', '   ');
    await settle();
    expect(field('Never record these websites').value).toBe('   ');
    add('Never record these apps', 'slack.exe');
    await settle();
    expect(field('Never record these apps').value).toBe('slack.exe');
    expect(props.onChangeSettings).toHaveBeenCalledTimes(1);
  });

  it('saves nothing before the settings are read', async () => {
    const { props } = renderVault({ settings: null });
    add('Never record these apps', 'slack.exe');
    await settle();
    expect(props.onChangeSettings).not.toHaveBeenCalled();
    expect(field('Never record these apps').value).toBe('slack.exe');
  });

  it('removes every copy of an entry with its cross', () => {
    const { props } = renderVault({ settings: settings({ blockedApps: ['a.exe', 'b.exe'] }) });
    fireEvent.click(screen.getByRole('button', { name: 'Remove a.exe' }));
    expect(lastEditOf(props, settings({ blockedApps: ['a.exe', 'b.exe', 'a.exe'] }))).toEqual(settings({ blockedApps: ['b.exe'] }));
  });
});

describe('cloud pairing', () => {
  const codeField = () => screen.getByRole('textbox', { name: 'Pairing code' }) as HTMLInputElement;
  const pairButton = () => screen.getByRole('button', { name: /Pair this device|Pairing…/ }) as HTMLButtonElement;
  const type = (text: string) => fireEvent.change(codeField(), { target: { value: text } });

  it.each([
    ['ab c2d', 'ABC2D', true],
    ['abc2de', 'ABC2DE', false],
    ['ab c2def9', 'ABC2D', true],
    ['ABC0DE', 'ABC0DE', true],
    ['ABCIDE', 'ABCIDE', true],
  ])('typing %j shows %j (submit disabled %s)', (typed, shown, disabled) => {
    renderVault();
    type(typed);
    expect(codeField().value).toBe(shown);
    expect(pairButton().disabled).toBe(disabled);
  });

  it('pairs a complete code and reports success, or the error text', async () => {
    let fail: (reason: unknown) => void = () => {};
    const onCompletePairing = vi
      .fn()
      .mockResolvedValueOnce(undefined)
      .mockImplementationOnce(() => new Promise((_, reject) => (fail = reject)));
    renderVault({ onCompletePairing });
    type('k7m2qp');
    fireEvent.submit(codeField().form!);
    await settle();
    expect(onCompletePairing).toHaveBeenCalledWith('K7M2QP');
    expect(screen.getByRole('status').textContent).toBe('This device is paired.');
    expect(codeField().value).toBe('');

    type('K7M2QR');
    fireEvent.submit(codeField().form!);
    expect(pairButton().textContent).toBe('Pairing…');
    expect(pairButton().disabled).toBe(true);
    expect(screen.queryByRole('status')).toBeNull();
    await flush(async () => fail('Pairing code has expired.'));
    expect(screen.getByRole('status').textContent).toBe('Pairing code has expired.');
    expect(pairButton().textContent).toBe('Pair this device');
  });

  it('shows the fixed pairing failure for a rejection that is neither text nor error', async () => {
    renderVault({ onCompletePairing: vi.fn(() => Promise.reject({ code: 7 })) });
    type('K7M2QP');
    fireEvent.submit(codeField().form!);
    await settle();
    expect(screen.getByRole('status').textContent).toBe('Pairing could not be completed.');
  });

  it('blocks both sign-in buttons until 1 500 ms after the call and shows its error text', async () => {
    vi.useFakeTimers();
    const { props } = renderVault({ onStartLogin: vi.fn(() => Promise.reject('Could not reach the TORLU cloud.')) });
    fireEvent.click(screen.getByRole('button', { name: 'Sign in with GitHub' }));
    await settle();
    expect(props.onStartLogin).toHaveBeenCalledWith('github');
    const google = screen.getByRole('button', { name: 'Sign in with Google' }) as HTMLButtonElement;
    expect(google.disabled).toBe(true);
    expect((screen.getByRole('button', { name: 'Opening Browser...' }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByRole('status').textContent).toBe('Could not reach the TORLU cloud.');
    await flush(async () => vi.advanceTimersByTime(1499));
    expect(google.disabled).toBe(true);
    await flush(async () => vi.advanceTimersByTime(1));
    expect(google.disabled).toBe(false);
    expect(screen.getByRole('button', { name: 'Sign in with GitHub' })).toBeTruthy();
  });

  it('uses the fixed sign-in failure text for a non-text rejection', async () => {
    renderVault({ onStartLogin: vi.fn(() => Promise.reject(new Error('boom'))) });
    fireEvent.click(screen.getByRole('button', { name: 'Sign in with Google' }));
    await settle();
    expect(screen.getByRole('status').textContent).toBe('Could not open browser sign-in.');
  });

  it('offers the switch back to local-only while linked', () => {
    const { props } = renderVault({ settings: settings({ syncMode: 'pro_cloud', accountEmail: 'dev@example.test' }) });
    expect(screen.queryByRole('button', { name: 'Sign in with Google' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Switch to Local-Only (Keep Data)' }));
    expect(props.onLogout).toHaveBeenCalledTimes(1);
  });
});

describe('capture sources and settings card', () => {
  it('switches a source to the opposite state and never offers screen captures', () => {
    const primitives = samplePrimitives().map((p) => (p.id === 'visual_fallback' ? { ...p, enabled: true } : p));
    const { props } = renderVault({ primitives });
    const row = (id: string) => document.querySelector(`[data-source="${id}"]`) as HTMLElement;
    expect(within(row('visual_fallback')).queryByRole('switch')).toBeNull();
    expect(within(row('visual_fallback')).getByText('Blocked')).toBeTruthy();
    expect(within(row('visual_fallback')).queryByTestId('source-on')).toBeNull();
    fireEvent.click(within(row('active_windows')).getByRole('switch'));
    expect(props.onTogglePrimitive).toHaveBeenLastCalledWith('active_windows', false);
    fireEvent.click(within(row('active_call_audio')).getByRole('switch'));
    expect(props.onTogglePrimitive).toHaveBeenLastCalledWith('active_call_audio', true);
    fireEvent.click(screen.getByRole('button', { name: /Open Settings →/ }));
    expect(props.onOpenSettings).toHaveBeenCalled();
  });
});

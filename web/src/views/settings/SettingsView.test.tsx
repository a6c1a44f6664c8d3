import { act as flush, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { sampleSettings, sampleVault } from '../../client/demo/sampleVault';
import { DEFAULT_HEALTH } from '../../frame/defaultHealth';
import type { SettingsEdit } from '../../frame/recordChains';
import type { UserSettings } from '../../records/types';
import { SettingsView, type SettingsViewProps } from '../SettingsView';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const settings = (changes: Partial<UserSettings> = {}): UserSettings => ({ ...sampleSettings(1000, ''), ...changes });
const signedIn = () => settings({ accountEmail: 'dev@example.test', syncMode: 'pro_cloud' });

function renderSettings(overrides: Partial<SettingsViewProps> = {}) {
  const props: SettingsViewProps = {
    health: DEFAULT_HEALTH,
    settings: settings(),
    vaultPolicy: sampleVault(),
    morningReportEnabled: true,
    onToggleMorningReport: vi.fn(async () => {}),
    onChangeSettings: vi.fn(async () => {}),
    onUpdateVaultPolicy: vi.fn(async () => {}),
    onStartLogin: vi.fn(async () => {}),
    onLogout: vi.fn(async () => {}),
    onExportLedger: vi.fn(async () => {}),
    onWipeHistory: vi.fn(async () => {}),
    onOpenAiAssistants: vi.fn(),
    onReplayTour: vi.fn(),
    ...overrides,
  };
  const view = render(<SettingsView {...props} />);
  return { props, rerender: (changes: Partial<SettingsViewProps>) => view.rerender(<SettingsView {...props} {...changes} />) };
}

const settle = () => flush(async () => {});
/** The settings the view's last change makes of `base`. */
const lastEditOf = (props: SettingsViewProps, base: UserSettings) => {
  const edit = vi.mocked(props.onChangeSettings).mock.lastCall?.[0] as SettingsEdit;
  return edit(base);
};
const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;

describe('morning report and cloud account', () => {
  it('sends the opposite of the Morning Report preference', () => {
    const { props } = renderSettings({ morningReportEnabled: false });
    const toggle = screen.getByRole('switch', { name: 'Morning Report' });
    expect(toggle.getAttribute('aria-checked')).toBe('false');
    fireEvent.click(toggle);
    expect(props.onToggleMorningReport).toHaveBeenCalledWith(true);
  });

  it('signed out: Local Only and two sign-in buttons blocked until 1 500 ms after the call', async () => {
    vi.useFakeTimers();
    const { props } = renderSettings({ onStartLogin: vi.fn(() => Promise.reject('no browser')) });
    expect(screen.getByText('Orvane Cloud')).toBeTruthy();
    expect(screen.getByText('Local Only')).toBeTruthy();
    expect(screen.queryByRole('switch', { name: 'Zero-Knowledge Encrypted Backup' })).toBeNull();
    fireEvent.click(button('Sign in with Google'));
    await settle();
    expect(props.onStartLogin).toHaveBeenCalledWith('google');
    expect(button('Opening Browser...').disabled).toBe(true);
    expect(button('Sign in with GitHub').disabled).toBe(true);
    expect(screen.queryByRole('status')).toBeNull();
    await flush(async () => vi.advanceTimersByTime(1500));
    expect(button('Sign in with Google').disabled).toBe(false);
  });

  it('signed in: the e-mail, the backup switch, assistant keys and the switch to local', () => {
    const { props } = renderSettings({ settings: signedIn() });
    expect(screen.getByText('Orvane Cloud Connected')).toBeTruthy();
    expect(screen.getByText('dev@example.test')).toBeTruthy();
    expect(screen.queryByText('Local Only')).toBeNull();
    fireEvent.click(screen.getByRole('switch', { name: 'Zero-Knowledge Encrypted Backup' }));
    expect(lastEditOf(props, signedIn())).toEqual({ ...signedIn(), zeroKnowledgeBackup: true });
    fireEvent.click(button('AI Assistant Keys'));
    expect(props.onOpenAiAssistants).toHaveBeenCalled();
    fireEvent.click(button('Switch to Local'));
    expect(props.onLogout).toHaveBeenCalled();
  });
});

describe('history and backup', () => {
  it.each([
    [12.34, '12.3'],
    [0, '0.0'],
  ])('shows %d MB as %s', (sqliteMb, shown) => {
    renderSettings({ health: { ...DEFAULT_HEALTH, sqliteMb } });
    expect(screen.getByTestId('stored-size').textContent).toBe(`${shown} MB stored on this PC`);
  });

  it('selects 30 days without a vault policy and sends any choice, even the selected one', () => {
    const { props, rerender } = renderSettings({ vaultPolicy: null });
    expect(button('30d').getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(button('30d'));
    expect(props.onUpdateVaultPolicy).toHaveBeenLastCalledWith({ retentionDays: 30 });
    rerender({ vaultPolicy: { ...sampleVault(), retentionDays: 90 } });
    expect(button('90d').getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(button('14d'));
    expect(props.onUpdateVaultPolicy).toHaveBeenLastCalledWith({ retentionDays: 14 });
  });

  it('wipes only after confirming; Cancel brings Clear History back without a call', () => {
    const { props } = renderSettings();
    fireEvent.click(button('Clear History'));
    expect(props.onWipeHistory).not.toHaveBeenCalled();
    fireEvent.click(button('Cancel'));
    expect(button('Clear History')).toBeTruthy();
    fireEvent.click(button('Clear History'));
    fireEvent.click(button('Confirm Clear'));
    expect(props.onWipeHistory).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('button', { name: 'Confirm Clear' })).toBeNull();
    fireEvent.click(button('Export Backup'));
    expect(props.onExportLedger).toHaveBeenCalledTimes(1);
  });
});

describe('watched folders and briefing filter', () => {
  const field = () => screen.getByRole('textbox', { name: 'Watched folder path' }) as HTMLInputElement;
  const add = (text: string) => {
    fireEvent.change(field(), { target: { value: text } });
    fireEvent.submit(field().form!);
  };

  it('adds a folder trimmed with its case kept, and empties the field after the save', async () => {
    const { props } = renderSettings();
    add('  D:\\Projects\\Api ');
    await settle();
    expect(lastEditOf(props, settings())).toEqual(settings({ watchedFolders: [...settings().watchedFolders, 'D:\\Projects\\Api'] }));
    expect(field().value).toBe('');
  });

  it('empties the field for a duplicate, keeps it for blanks and a failed save', async () => {
    const onChangeSettings = vi.fn(() => Promise.reject('database is locked'));
    renderSettings({ onChangeSettings });
    add(settings().watchedFolders[0]);
    await settle();
    expect(field().value).toBe('');
    add('  ');
    await settle();
    expect(field().value).toBe('  ');
    add('E:\\Work');
    await settle();
    expect(field().value).toBe('E:\\Work');
    expect(onChangeSettings).toHaveBeenCalledTimes(1);
  });

  it('stops watching a folder', () => {
    const { props } = renderSettings({ settings: settings({ watchedFolders: ['C:\\A'] }) });
    fireEvent.click(button('Stop watching C:\\A'));
    expect(lastEditOf(props, settings({ watchedFolders: ['C:\\A'] }))).toEqual(settings({ watchedFolders: [] }));
  });

  it('saves each slider value and shows the stored threshold once saved; nothing before settings are read', async () => {
    const { props, rerender } = renderSettings({ settings: settings({ briefThreshold: 72.4 }) });
    const slider = screen.getByRole('slider', { name: 'Briefing threshold' }) as HTMLInputElement;
    expect(screen.getByTestId('threshold-label').textContent).toBe('Threshold 72');
    fireEvent.change(slider, { target: { value: '30' } });
    expect(lastEditOf(props, settings())).toEqual(settings({ briefThreshold: 30 }));
    rerender({ settings: settings({ briefThreshold: 45 }) });
    await settle();
    expect(slider.value).toBe('45');
    expect(screen.getByTestId('threshold-label').textContent).toBe('Threshold 45');

    rerender({ settings: null });
    expect(slider.value).toBe('65');
    expect(screen.getByTestId('threshold-label').textContent).toBe('Threshold 65');
    fireEvent.change(slider, { target: { value: '80' } });
    expect(props.onChangeSettings).toHaveBeenCalledTimes(1);
  });

  it('replays the Quick Tour from the About card', () => {
    const { props } = renderSettings();
    fireEvent.click(button('Quick Tour'));
    expect(props.onReplayTour).toHaveBeenCalled();
  });
});

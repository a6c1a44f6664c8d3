import type { CollectorHealth, UserSettings, VaultPatch, VaultPolicy } from '../records/types';
import { act } from './act';
import { PlaceholderButton, ViewPlaceholder } from './ViewPlaceholder';

export interface SettingsViewProps {
  health: CollectorHealth;
  settings: UserSettings | null;
  vaultPolicy: VaultPolicy | null;
  morningReportEnabled: boolean;
  onToggleMorningReport(enabled: boolean): Promise<void>;
  onSaveSettings(settings: UserSettings): Promise<void>;
  onUpdateVaultPolicy(patch: VaultPatch): Promise<void>;
  onStartLogin(provider: string): Promise<void>;
  onLogout(): Promise<void>;
  onExportLedger(): Promise<void>;
  onWipeHistory(): Promise<void>;
  onOpenAiAssistants(): void;
  onReplayTour(): void;
}

export function SettingsView({ health, onWipeHistory, onOpenAiAssistants, onReplayTour }: SettingsViewProps) {
  return (
    <ViewPlaceholder view="settings" title="Settings">
      <p>Version {health.version}</p>
      <PlaceholderButton label="AI Assistant Keys" onClick={onOpenAiAssistants} />
      <PlaceholderButton label="Replay Quick Tour" onClick={onReplayTour} />
      <PlaceholderButton label="Wipe Local History" onClick={() => act(onWipeHistory())} />
    </ViewPlaceholder>
  );
}

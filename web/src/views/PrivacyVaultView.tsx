import type {
  CapturePrimitive,
  CollectorHealth,
  PrivacyStats,
  UserSettings,
  VaultPolicy,
} from '../records/types';
import { PlaceholderButton, ViewPlaceholder } from './ViewPlaceholder';

export interface PrivacyVaultViewProps {
  health: CollectorHealth;
  settings: UserSettings | null;
  privacyStats: PrivacyStats | null;
  vaultPolicy: VaultPolicy | null;
  primitives: CapturePrimitive[];
  onChangeCollectorState(state: string): Promise<void>;
  onPauseMinutes(minutes: number): Promise<void>;
  onTogglePrimitive(id: string, enabled: boolean): Promise<void>;
  onSaveSettings(settings: UserSettings): Promise<void>;
  onStartLogin(provider: string): Promise<void>;
  onCompletePairing(code: string): Promise<void>;
  onLogout(): Promise<void>;
  onOpenSettings(): void;
}

export function PrivacyVaultView({ privacyStats, primitives, onOpenSettings }: PrivacyVaultViewProps) {
  return (
    <ViewPlaceholder view="privacy-vault" title="Privacy & Safety Vault">
      <p>{privacyStats ? `${privacyStats.totalBlocked} items protected automatically` : 'Statistics not read yet'}</p>
      <p>{primitives.filter((p) => p.enabled).length} capture sources on</p>
      <PlaceholderButton label="Open Settings →" onClick={onOpenSettings} />
    </ViewPlaceholder>
  );
}

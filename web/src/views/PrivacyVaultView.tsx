import { Settings } from 'lucide-react';
import type { SettingsEdit } from '../frame/recordChains';
import type {
  CapturePrimitive,
  CollectorHealth,
  PrivacyStats,
  UserSettings,
  VaultPolicy,
} from '../records/types';
import { CaptureSourcesCard } from './privacy-vault/CaptureSourcesCard';
import { CloudPairingCard } from './privacy-vault/CloudPairingCard';
import { ShieldCard } from './privacy-vault/ShieldCard';

export interface PrivacyVaultViewProps {
  health: CollectorHealth;
  settings: UserSettings | null;
  privacyStats: PrivacyStats | null;
  vaultPolicy: VaultPolicy | null;
  primitives: CapturePrimitive[];
  onChangeCollectorState(state: string): Promise<void>;
  onPauseMinutes(minutes: number): Promise<void>;
  onTogglePrimitive(id: string, enabled: boolean): Promise<void>;
  onChangeSettings(edit: SettingsEdit): Promise<void>;
  onStartLogin(provider: string): Promise<void>;
  onCompletePairing(code: string): Promise<void>;
  onLogout(): Promise<void>;
  onOpenSettings(): void;
}

export function PrivacyVaultView(props: PrivacyVaultViewProps) {
  // The health event arrives before the policy is re-read, so either source turns the shield on.
  const shieldOn = props.health.state === 'shield' || props.vaultPolicy?.privateShield === true;

  return (
    <section
      data-view="privacy-vault"
      aria-label="Privacy & Safety Vault"
      className="mx-auto flex w-full max-w-[1040px] flex-col gap-[20px] px-[24px] py-[24px]"
    >
      <header className="mx-auto max-w-[580px] text-center">
        <h1 className="text-[24px] font-bold text-[#F8FAFC]">Privacy &amp; Safety Vault</h1>
        <p className="mt-[6px] text-[13px] text-[#94A3B8]">
          Passwords, private windows, and banking sites are automatically skipped before anything is saved.
        </p>
      </header>
      <div className="grid grid-cols-1 items-start gap-[20px] lg:grid-cols-2">
        <ShieldCard
          health={props.health}
          shieldOn={shieldOn}
          settings={props.settings}
          privacyStats={props.privacyStats}
          onChangeCollectorState={props.onChangeCollectorState}
          onPauseMinutes={props.onPauseMinutes}
          onChangeSettings={props.onChangeSettings}
        />
        <div className="flex flex-col gap-[20px]">
          <CloudPairingCard
            settings={props.settings}
            onStartLogin={props.onStartLogin}
            onCompletePairing={props.onCompletePairing}
            onLogout={props.onLogout}
          />
          <CaptureSourcesCard primitives={props.primitives} onTogglePrimitive={props.onTogglePrimitive} />
          <button
            type="button"
            onClick={props.onOpenSettings}
            className="torlu-card flex w-full items-center gap-[12px] p-[16px] text-left cursor-pointer hover:border-[#334155]"
          >
            <span className="flex h-[32px] w-[32px] shrink-0 items-center justify-center rounded-[8px] bg-[#162033]">
              <Settings size={16} color="#94A3B8" aria-hidden="true" />
            </span>
            <span className="min-w-0 flex-1">
              <span className="block text-[13px] font-semibold text-[#F8FAFC]">Cloud Sync, Watched Folders &amp; Backups</span>
              <span className="block text-[11.5px] text-[#94A3B8]">Manage Google/GitHub sync, Morning Report &amp; About</span>
            </span>
            <span className="text-[12px] font-semibold text-[#FF6A00]">Open Settings →</span>
          </button>
        </div>
      </div>
    </section>
  );
}

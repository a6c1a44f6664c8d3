import type { SettingsEdit } from '../frame/recordChains';
import type { CollectorHealth, UserSettings, VaultPatch, VaultPolicy } from '../records/types';
import { AboutCard } from './settings/AboutCard';
import { BriefingFilterCard } from './settings/BriefingFilterCard';
import { CloudAccountCard } from './settings/CloudAccountCard';
import { HistoryBackupCard } from './settings/HistoryBackupCard';
import { MorningReportCard } from './settings/MorningReportCard';
import { WatchedFoldersCard } from './settings/WatchedFoldersCard';

export interface SettingsViewProps {
  health: CollectorHealth;
  settings: UserSettings | null;
  vaultPolicy: VaultPolicy | null;
  morningReportEnabled: boolean;
  onToggleMorningReport(enabled: boolean): Promise<void>;
  onChangeSettings(edit: SettingsEdit, replaceableAs?: string): Promise<void>;
  onUpdateVaultPolicy(patch: VaultPatch): Promise<void>;
  onStartLogin(provider: string): Promise<void>;
  onLogout(): Promise<void>;
  onExportLedger(): Promise<void>;
  onWipeHistory(): Promise<void>;
  onOpenAiAssistants(): void;
  onReplayTour(): void;
}

export function SettingsView(props: SettingsViewProps) {
  return (
    <section
      data-view="settings"
      aria-label="Settings"
      className="mx-auto flex w-full max-w-[960px] flex-col gap-[20px] px-[24px] py-[24px]"
    >
      <header className="mx-auto max-w-[540px] text-center">
        <h1 className="text-[24px] font-bold text-[#F8FAFC]">Settings</h1>
        <p className="mt-[6px] text-[13px] text-[#94A3B8]">
          Everything works automatically out of the box. Tweak only what you need.
        </p>
      </header>
      <div className="grid grid-cols-1 items-start gap-[20px] lg:grid-cols-2">
        <div className="flex flex-col gap-[20px]">
          <MorningReportCard enabled={props.morningReportEnabled} onToggleMorningReport={props.onToggleMorningReport} />
          <CloudAccountCard
            settings={props.settings}
            onChangeSettings={props.onChangeSettings}
            onStartLogin={props.onStartLogin}
            onLogout={props.onLogout}
            onOpenAiAssistants={props.onOpenAiAssistants}
          />
          <HistoryBackupCard
            health={props.health}
            vaultPolicy={props.vaultPolicy}
            onUpdateVaultPolicy={props.onUpdateVaultPolicy}
            onExportLedger={props.onExportLedger}
            onWipeHistory={props.onWipeHistory}
          />
        </div>
        <div className="flex flex-col gap-[20px]">
          <WatchedFoldersCard settings={props.settings} onChangeSettings={props.onChangeSettings} />
          <BriefingFilterCard settings={props.settings} onChangeSettings={props.onChangeSettings} />
          <AboutCard collectorState={props.health.state} onReplayTour={props.onReplayTour} />
        </div>
      </div>
    </section>
  );
}

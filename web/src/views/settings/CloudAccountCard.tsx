import { Cloud, LogOut, Sparkles } from 'lucide-react';
import type { SettingsEdit } from '../../frame/recordChains';
import type { UserSettings } from '../../records/types';
import { act } from '../act';
import { settingBackup } from '../controls/settingsEdits';
import { SignInButtons } from '../controls/SignInButtons';
import { ToggleSwitch } from '../controls/ToggleSwitch';
import { useSignInStart } from '../controls/useSignInStart';
import { CardTile } from './CardTile';

interface CloudAccountCardProps {
  settings: UserSettings | null;
  onChangeSettings(edit: SettingsEdit): Promise<void>;
  onStartLogin(provider: string): Promise<void>;
  onLogout(): Promise<void>;
  onOpenAiAssistants(): void;
}

export function CloudAccountCard({ settings, onChangeSettings, onStartLogin, onLogout, onOpenAiAssistants }: CloudAccountCardProps) {
  const signIn = useSignInStart(onStartLogin);
  const signedIn = Boolean(settings?.accountEmail);
  const backupOn = settings?.zeroKnowledgeBackup === true;

  function toggleBackup() {
    if (!settings) return;
    act(onChangeSettings(settingBackup(!backupOn)));
  }

  return (
    <section className="torlu-card flex flex-col gap-[14px] p-[18px]">
      <div className="flex items-center gap-[12px]">
        <CardTile>
          <Cloud size={18} color="#22D3EE" aria-hidden="true" />
        </CardTile>
        <div className="min-w-0 flex-1">
          <h2 className="text-[15px] font-semibold text-[#F8FAFC]">{signedIn ? 'Orvane Cloud Connected' : 'Orvane Cloud'}</h2>
          {/* The address is cut to one line; the signed-out sentence wraps. */}
          <p className={`text-[12px] text-[#94A3B8] ${signedIn ? 'truncate' : ''}`}>
            {signedIn ? settings?.accountEmail : 'Sign in for Orvane Cloud AI answers and encrypted sync'}
          </p>
        </div>
        {!signedIn && (
          <span className="torlu-badge-slate font-mono-telemetry shrink-0 rounded-[6px] px-[8px] py-[2px] text-[10.5px] text-[#94A3B8]">
            Local Only
          </span>
        )}
      </div>
      {signedIn ? (
        <>
          <div className="flex items-center gap-[12px] rounded-[8px] border border-[#1E293B] bg-[#02050B] px-[12px] py-[10px]">
            <div className="min-w-0 flex-1">
              <div className="text-[13px] font-semibold text-[#F8FAFC]">Zero-Knowledge Encrypted Backup</div>
              <div className="text-[11.5px] text-[#94A3B8]">Encrypt snapshots before leaving this PC</div>
            </div>
            <ToggleSwitch
              checked={backupOn}
              label="Zero-Knowledge Encrypted Backup"
              onToggle={toggleBackup}
            />
          </div>
          <div className="grid grid-cols-2 gap-[10px]">
            <button
              type="button"
              onClick={onOpenAiAssistants}
              className="torlu-btn-ghost flex items-center justify-center gap-[6px] px-[12px] py-[9px] text-[12.5px]"
            >
              <Sparkles size={14} color="#FF6A00" aria-hidden="true" />
              AI Assistant Keys
            </button>
            <button
              type="button"
              onClick={() => act(onLogout())}
              className="torlu-btn-ghost flex items-center justify-center gap-[6px] px-[12px] py-[9px] text-[12.5px]"
            >
              <LogOut size={14} aria-hidden="true" />
              Switch to Local
            </button>
          </div>
        </>
      ) : (
        <SignInButtons openingProvider={signIn.openingProvider} onStart={(provider) => void signIn.start(provider)} />
      )}
    </section>
  );
}

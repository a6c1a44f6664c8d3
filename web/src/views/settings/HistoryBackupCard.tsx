import { Download, HardDrive, Trash } from 'lucide-react';
import { useState } from 'react';
import type { CollectorHealth, VaultPatch, VaultPolicy } from '../../records/types';
import { act } from '../act';
import { CardTile } from './CardTile';

const RETENTION_CHOICES = [14, 30, 90];
const DEFAULT_RETENTION_DAYS = 30;

interface HistoryBackupCardProps {
  health: CollectorHealth;
  vaultPolicy: VaultPolicy | null;
  onUpdateVaultPolicy(patch: VaultPatch): Promise<void>;
  onExportLedger(): Promise<void>;
  onWipeHistory(): Promise<void>;
}

export function HistoryBackupCard({ health, vaultPolicy, onUpdateVaultPolicy, onExportLedger, onWipeHistory }: HistoryBackupCardProps) {
  const [confirmingClear, setConfirmingClear] = useState(false);
  const retentionDays = vaultPolicy?.retentionDays ?? DEFAULT_RETENTION_DAYS;

  function confirmClear() {
    setConfirmingClear(false);
    act(onWipeHistory());
  }

  return (
    <section className="torlu-card flex flex-col gap-[14px] p-[18px]">
      <div className="flex items-center gap-[12px]">
        <CardTile>
          <HardDrive size={18} color="#94A3B8" aria-hidden="true" />
        </CardTile>
        <div className="min-w-0 flex-1">
          <h2 className="text-[15px] font-semibold text-[#F8FAFC]">History &amp; Backup</h2>
          <p data-testid="stored-size" className="text-[12px] text-[#94A3B8]">
            {`${health.sqliteMb.toFixed(1)} MB stored on this PC`}
          </p>
        </div>
      </div>
      <div className="flex items-center justify-between gap-[12px] rounded-[8px] border border-[#1E293B] bg-[#02050B] px-[12px] py-[9px]">
        <span className="text-[12.5px] text-[#CBD5E1]">Keep history for</span>
        <div className="flex gap-[6px]">
          {RETENTION_CHOICES.map((days) => {
            const selected = days === retentionDays;
            return (
              <button
                key={days}
                type="button"
                aria-pressed={selected}
                onClick={() => act(onUpdateVaultPolicy({ retentionDays: days }))}
                className={`font-mono-telemetry rounded-[6px] border px-[9px] py-[3px] text-[11.5px] cursor-pointer ${
                  selected
                    ? 'border-[#334155] bg-[#162033] text-[#F8FAFC]'
                    : 'border-transparent bg-transparent text-[#64748B] hover:text-[#CBD5E1]'
                }`}
              >
                {`${days}d`}
              </button>
            );
          })}
        </div>
      </div>
      <div className="flex gap-[10px]">
        <button
          type="button"
          onClick={() => act(onExportLedger())}
          className="torlu-btn-ghost flex flex-1 items-center justify-center gap-[6px] px-[12px] py-[9px] text-[12.5px]"
        >
          <Download size={14} aria-hidden="true" />
          Export Backup
        </button>
        {confirmingClear ? (
          <>
            <button
              type="button"
              onClick={confirmClear}
              className="rounded-[8px] border-0 bg-[#E11D48] px-[12px] py-[9px] text-[12.5px] font-semibold text-[#FFFFFF] cursor-pointer"
            >
              Confirm Clear
            </button>
            <button type="button" onClick={() => setConfirmingClear(false)} className="torlu-btn-ghost px-[12px] py-[9px] text-[12.5px]">
              Cancel
            </button>
          </>
        ) : (
          <button
            type="button"
            onClick={() => setConfirmingClear(true)}
            className="flex items-center gap-[6px] rounded-[8px] border border-[#1E293B] bg-[#02050B] px-[12px] py-[9px] text-[12.5px] text-[#CBD5E1] cursor-pointer hover:border-[#E11D48]"
          >
            <Trash size={14} aria-hidden="true" />
            Clear History
          </button>
        )}
      </div>
    </section>
  );
}

import { FolderPlus } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import type { SettingsEdit } from '../../frame/recordChains';
import type { UserSettings } from '../../records/types';
import { act } from '../act';
import { appendEntry } from '../controls/listEntries';
import { addingEntry, removingEntry } from '../controls/settingsEdits';
import { CloseButton } from '../../components/CloseButton';

interface WatchedFoldersCardProps {
  settings: UserSettings | null;
  onChangeSettings(edit: SettingsEdit): Promise<void>;
}

export function WatchedFoldersCard({ settings, onChangeSettings }: WatchedFoldersCardProps) {
  const [folderInput, setFolderInput] = useState('');
  const folders = settings?.watchedFolders ?? [];

  async function add(event: FormEvent) {
    event.preventDefault();
    if (!settings) return;
    const outcome = appendEntry(settings.watchedFolders, folderInput);
    if (outcome.kind === 'empty') return;
    if (outcome.kind === 'duplicate') {
      setFolderInput('');
      return;
    }
    try {
      await onChangeSettings(addingEntry('watchedFolders', folderInput));
      setFolderInput('');
    } catch {
      // A failed save keeps the typed path for another try.
    }
  }

  function remove(folder: string) {
    if (!settings) return;
    act(onChangeSettings(removingEntry('watchedFolders', folder)));
  }

  return (
    <section className="torlu-card flex flex-col gap-[12px] p-[18px]">
      <div>
        <h2 className="text-[15px] font-semibold text-[#F8FAFC]">Watched Folders</h2>
        <p className="text-[12px] text-[#94A3B8]">TORLU watches your main folders automatically. Add extras below if needed.</p>
      </div>
      <form onSubmit={add} className="flex gap-[8px]">
        <input
          type="text"
          aria-label="Watched folder path"
          value={folderInput}
          placeholder="Paste folder path, e.g. D:\Projects"
          onChange={(event) => setFolderInput(event.target.value)}
          className="min-w-0 flex-1 rounded-[8px] border border-[#1E293B] bg-[#02050B] px-[10px] py-[7px] text-[12.5px] text-[#F8FAFC] outline-none placeholder:text-[#64748B] focus:border-[#334155]"
        />
        <button type="submit" className="torlu-btn-ghost flex items-center gap-[6px] px-[12px] py-[7px] text-[12px]">
          <FolderPlus size={14} color="#FF6A00" aria-hidden="true" />
          Add
        </button>
      </form>
      <ul className="flex flex-col gap-[6px]">
        {folders.map((folder) => (
          <li
            key={folder}
            className="flex items-center gap-[8px] rounded-[8px] border border-[#1E293B] bg-[#02050B] py-[6px] pl-[10px] pr-[6px]"
          >
            <span className="font-mono-telemetry min-w-0 flex-1 truncate text-[11.5px] text-[#CBD5E1]">{folder}</span>
            <CloseButton
              label={`Stop watching ${folder}`}
              onClick={() => remove(folder)}
              iconSize={13}
              className="flex items-center border-0 bg-transparent p-[3px] text-[#94A3B8] cursor-pointer hover:text-[#F8FAFC]"
            />
          </li>
        ))}
      </ul>
    </section>
  );
}

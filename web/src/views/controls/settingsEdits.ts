import type { SettingsEdit } from '../../frame/recordChains';
import type { UserSettings } from '../../records/types';
import { appendEntry, removeEntry } from './listEntries';

export type SettingsListKey = 'watchedFolders' | 'blockedApps' | 'blockedDomains';

const LIST_NAMES: Record<SettingsListKey, string> = {
  watchedFolders: 'the watched folders',
  blockedApps: 'the apps never recorded',
  blockedDomains: 'the websites never recorded',
};

function described(edit: (settings: UserSettings) => UserSettings | null, what: string, shows?: Partial<UserSettings>): SettingsEdit {
  return Object.assign(edit, shows === undefined ? { what } : { what, shows });
}

/**
 * The edits the views ask for. Each is applied to the settings as stored when its turn comes, so
 * it changes its own field and keeps what the changes before it stored in the others. A switch or
 * slider's edit also says what it sets, shown as set while its save is on its way.
 */
export function addingEntry(key: SettingsListKey, typed: string, lowerCase = false): SettingsEdit {
  return described((settings) => {
    const outcome = appendEntry(settings[key], typed, lowerCase);
    return outcome.kind === 'append' ? { ...settings, [key]: outcome.list } : null;
  }, `adding "${typed.trim()}" to ${LIST_NAMES[key]}`);
}

export function removingEntry(key: SettingsListKey, entry: string): SettingsEdit {
  return described(
    (settings) => ({ ...settings, [key]: removeEntry(settings[key], entry) }),
    `removing "${entry}" from ${LIST_NAMES[key]}`,
  );
}

export function settingBackup(zeroKnowledgeBackup: boolean): SettingsEdit {
  return described(
    (settings) => ({ ...settings, zeroKnowledgeBackup }),
    `turning the encrypted backup ${zeroKnowledgeBackup ? 'on' : 'off'}`,
    { zeroKnowledgeBackup },
  );
}

export function settingThreshold(briefThreshold: number): SettingsEdit {
  return described((settings) => ({ ...settings, briefThreshold }), `setting the briefing threshold to ${briefThreshold}`, {
    briefThreshold,
  });
}

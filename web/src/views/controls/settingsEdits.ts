import type { SettingsEdit } from '../../frame/recordChains';
import { appendEntry, removeEntry } from './listEntries';

export type SettingsListKey = 'watchedFolders' | 'blockedApps' | 'blockedDomains';

/**
 * The edits the views ask for. Each is applied to the settings as stored when its turn comes, so
 * it changes its own field and keeps what the changes before it stored in the others.
 */
export function addingEntry(key: SettingsListKey, typed: string, lowerCase = false): SettingsEdit {
  return (settings) => {
    const outcome = appendEntry(settings[key], typed, lowerCase);
    return outcome.kind === 'append' ? { ...settings, [key]: outcome.list } : null;
  };
}

export function removingEntry(key: SettingsListKey, entry: string): SettingsEdit {
  return (settings) => ({ ...settings, [key]: removeEntry(settings[key], entry) });
}

export function settingBackup(zeroKnowledgeBackup: boolean): SettingsEdit {
  return (settings) => ({ ...settings, zeroKnowledgeBackup });
}

export function settingThreshold(briefThreshold: number): SettingsEdit {
  return (settings) => ({ ...settings, briefThreshold });
}

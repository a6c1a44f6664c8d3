import type { CommandClient } from '../client/commandClient';
import type { CapturePrimitive, GatePolicy, UserSettings, VaultPolicy } from '../records/types';
import { createChangeChain, type ChangeChain, type ReadMark } from './changeChain';
import type { FrameState } from './frameState';
import type { PendingChoiceKeeper, PendingRecord } from './pendingChoices';
import type { UnsentNotes } from './unsentChanges';

/**
 * A change to the settings record: the record to save, or null when there is nothing to change.
 * `shows`: the fields it sets, shown as set while it is on its way; `what`: the change in the
 * user's words.
 */
export interface SettingsEdit {
  (settings: UserSettings): UserSettings | null;
  shows?: Partial<UserSettings>;
  what?: string;
}

export interface RecordChains {
  settings: ChangeChain<UserSettings>;
  gates: ChangeChain<GatePolicy>;
  vault: ChangeChain<VaultPolicy>;
  morningReport: ChangeChain<boolean>;
  primitives: ChangeChain<CapturePrimitive[]>;
}

export interface RecordChainDeps {
  client: CommandClient;
  getState(): FrameState;
  setState(changes: Partial<FrameState>): void;
  pending: PendingChoiceKeeper;
  notes?: UnsentNotes;
}

/** The records the pages change, each with its own chain of changes. */
export function createRecordChains({ client, getState, setState, pending, notes }: RecordChainDeps): RecordChains {
  const dropsPending = (record: PendingRecord) => ({ unsettled: () => pending.drop(record), notes });
  return {
    settings: createChangeChain<UserSettings>({
      current: () => getState().settings,
      keep: (settings) => setState({ settings }),
      read: () => client.getSettings(),
      label: 'the settings',
      ...dropsPending('settings'),
    }),
    gates: createChangeChain<GatePolicy>({
      current: () => getState().mcpStatus?.policies ?? null,
      keep: (policies) => {
        const mcpStatus = getState().mcpStatus;
        if (mcpStatus) setState({ mcpStatus: { ...mcpStatus, policies } });
      },
      read: () => client.getMcpStatus().then((status) => status.policies),
      label: 'the AI handoff rules',
      ...dropsPending('gates'),
    }),
    vault: createChangeChain<VaultPolicy>({
      current: () => getState().vaultPolicy,
      keep: (vaultPolicy) => setState({ vaultPolicy }),
      read: () => client.getVaultPolicy(),
      label: 'the Vault policy',
      notes,
    }),
    morningReport: createChangeChain<boolean>({
      current: () => getState().morningReportEnabled,
      keep: (morningReportEnabled) => setState({ morningReportEnabled }),
      read: () => client.getMorningReportPref(),
      label: 'the Morning Report switch',
      ...dropsPending('morningReport'),
    }),
    primitives: createChangeChain<CapturePrimitive[]>({
      current: () => getState().primitives,
      keep: (primitives) => setState({ primitives }),
      read: () => client.getCapturePrimitives(),
      label: 'the capture sources',
      ...dropsPending('primitives'),
    }),
  };
}

export type RecordReadMarks = Record<keyof RecordChains, ReadMark>;

export function markReads(chains: RecordChains): RecordReadMarks {
  return {
    settings: chains.settings.markRead(),
    gates: chains.gates.markRead(),
    vault: chains.vault.markRead(),
    morningReport: chains.morningReport.markRead(),
    primitives: chains.primitives.markRead(),
  };
}

/**
 * Leaves out of a read pass's changes what a change to the same record may have overtaken: a
 * read that began before a change was answered must not show the record as it was before it.
 * The next pass, begun after the answer, brings the rest.
 */
export function withoutOvertakenReads(
  changes: Partial<FrameState>,
  chains: RecordChains,
  marks: RecordReadMarks,
  shown: FrameState,
): Partial<FrameState> {
  const kept = { ...changes };
  const overtaken = (record: keyof RecordChains) => !chains[record].readIsCurrent(marks[record]);
  if (overtaken('settings')) delete kept.settings;
  if (overtaken('vault')) delete kept.vaultPolicy;
  if (overtaken('morningReport')) delete kept.morningReportEnabled;
  if (overtaken('primitives')) delete kept.primitives;
  if (kept.mcpStatus && shown.mcpStatus && overtaken('gates')) {
    kept.mcpStatus = { ...kept.mcpStatus, policies: shown.mcpStatus.policies };
  }
  return kept;
}

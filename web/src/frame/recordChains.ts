import type { CapturePrimitive, GatePolicy, UserSettings, VaultPolicy } from '../records/types';
import { createChangeChain, type ChangeChain, type ReadMark } from './changeChain';
import type { FrameState } from './frameState';

/** A change to the settings record: the record to save, or null when there is nothing to change. */
export type SettingsEdit = (settings: UserSettings) => UserSettings | null;

export interface RecordChains {
  settings: ChangeChain<UserSettings>;
  gates: ChangeChain<GatePolicy>;
  vault: ChangeChain<VaultPolicy>;
  morningReport: ChangeChain<boolean>;
  primitives: ChangeChain<CapturePrimitive[]>;
}

type GetState = () => FrameState;
type SetState = (changes: Partial<FrameState>) => void;

/** The records the pages change, each with its own chain of changes. */
export function createRecordChains(getState: GetState, setState: SetState): RecordChains {
  return {
    settings: createChangeChain<UserSettings>({
      current: () => getState().settings,
      keep: (settings) => setState({ settings }),
    }),
    gates: createChangeChain<GatePolicy>({
      current: () => getState().mcpStatus?.policies ?? null,
      keep: (policies) => {
        const mcpStatus = getState().mcpStatus;
        if (mcpStatus) setState({ mcpStatus: { ...mcpStatus, policies } });
      },
    }),
    vault: createChangeChain<VaultPolicy>({
      current: () => getState().vaultPolicy,
      keep: (vaultPolicy) => setState({ vaultPolicy }),
    }),
    morningReport: createChangeChain<boolean>({
      current: () => getState().morningReportEnabled,
      keep: (morningReportEnabled) => setState({ morningReportEnabled }),
    }),
    primitives: createChangeChain<CapturePrimitive[]>({
      current: () => getState().primitives,
      keep: (primitives) => setState({ primitives }),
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

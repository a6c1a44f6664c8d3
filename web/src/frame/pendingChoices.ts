import type { GatePolicy } from '../records/types';
import type { FrameState } from './frameState';

/** The records whose fields the controls set. */
export type PendingRecord = 'settings' | 'gates' | 'morningReport' | 'primitives' | 'collector';

/**
 * The user's choices whose saves are on their way, by record and field: every control of a field
 * shows its choice rather than the stored value until the answer comes, whichever view draws it.
 * Drawing the stored value meanwhile would move a thumb back under the pointer, or show a switch
 * as not flipped, and the next click would then be built on what the user no longer sees.
 */
export type PendingChoices = { readonly [R in PendingRecord]: Readonly<Record<string, unknown>> };

export const NO_PENDING_CHOICES: PendingChoices = {
  settings: {},
  gates: {},
  morningReport: {},
  primitives: {},
  collector: {},
};

interface PendingState {
  pendingChoices: PendingChoices;
}

/**
 * Keeps the pending choices in the frame's state. A choice stays until the newest save of its
 * field is answered; once a change to the record is answered other than by a plain success (a
 * refusal above all), none of the record's choices is shown any more: the changes still queued
 * are sent all the same, and their answers show.
 */
export function createPendingChoices(getState: () => PendingState, setState: (changes: PendingState) => void) {
  const newest = new Map<string, Promise<unknown>>();
  const setRecord = (record: PendingRecord, fields: Record<string, unknown>) =>
    setState({ pendingChoices: { ...getState().pendingChoices, [record]: fields } });

  return {
    /** Shows `choices` for their fields of `record` until `save` is answered; hands `save` back. */
    whileSaving<P>(record: PendingRecord, choices: Record<string, unknown>, save: Promise<P>): Promise<P> {
      const fields = Object.keys(choices);
      if (fields.length === 0) return save;
      for (const field of fields) newest.set(`${record}.${field}`, save);
      setRecord(record, { ...getState().pendingChoices[record], ...choices });
      const answered = () => {
        const rest = { ...getState().pendingChoices[record] };
        let changed = false;
        for (const field of fields) {
          const key = `${record}.${field}`;
          if (newest.get(key) !== save) continue;
          newest.delete(key);
          if (field in rest) {
            delete rest[field];
            changed = true;
          }
        }
        if (changed) setRecord(record, rest);
      };
      save.then(answered, answered);
      return save;
    },

    /** No choice of `record` still on its way is shown as if it were made. */
    drop(record: PendingRecord): void {
      if (Object.keys(getState().pendingChoices[record]).length > 0) setRecord(record, {});
    },
  };
}

export type PendingChoiceKeeper = ReturnType<typeof createPendingChoices>;

/** The records as the views draw them: as stored, with the choices on their way in place. */
export function withPendingChoices(state: FrameState): FrameState {
  const { settings, gates, morningReport, primitives, collector } = state.pendingChoices;
  const shown = { ...state };
  if (state.settings && Object.keys(settings).length > 0) shown.settings = { ...state.settings, ...settings };
  if (state.mcpStatus && Object.keys(gates).length > 0) {
    shown.mcpStatus = { ...state.mcpStatus, policies: { ...state.mcpStatus.policies, ...(gates as Partial<GatePolicy>) } };
  }
  if (typeof morningReport.enabled === 'boolean') shown.morningReportEnabled = morningReport.enabled;
  if (Object.keys(primitives).length > 0) {
    shown.primitives = state.primitives.map((source) =>
      typeof primitives[source.id] === 'boolean' ? { ...source, enabled: primitives[source.id] as boolean } : source,
    );
  }
  if (typeof collector.state === 'string') {
    const next = collector.state;
    shown.health = { ...state.health, state: next, isPaused: next === 'paused', isActive: next !== 'paused' };
    // The vault policy's shield follows the collector's state.
    if (state.vaultPolicy) shown.vaultPolicy = { ...state.vaultPolicy, privateShield: next === 'shield' };
  }
  return shown;
}

import { commandErrorText } from '../client/commandError';
import type { CommandClient } from '../client/commandClient';
import type { GatePolicy, RestoreResult, UserSettings, VaultPatch } from '../records/types';
import type { FrameState } from './frameState';
import { TOUR_RUNS_KEY, type PageStorage } from './pageStorage';
import type { PendingChoiceKeeper } from './pendingChoices';
import type { RecordChains, SettingsEdit } from './recordChains';
import { collectorStateToast, detailFailureText, pauseToast, reopenedToast, signInToast } from './toastTexts';
import { createToastOrder } from './toastOrder';

export interface HandlerContext {
  client: CommandClient;
  chains: RecordChains;
  storage: PageStorage;
  getState(): FrameState;
  setState(changes: Partial<FrameState>): void;
  refreshAll(): Promise<void>;
  /** `held`: the toast stays a while before a later one may take its place. */
  showToast(msg: string, undoThreadId?: string, held?: boolean): void;
  clearToast(): void;
  pending: PendingChoiceKeeper;
}

/**
 * The actions the views run through the frame. A handler that reports success
 * in a toast does so only once its command succeeded; when the command fails,
 * the same toast shows the command's error text instead, and the handler's
 * promise rejects with it so the calling view can keep its form as it was.
 * A change that says nothing when it succeeds (a capture source, the tour's
 * completion) still shows its refusal: the switch or the dialog alone would
 * not tell the user that nothing changed.
 *
 * Toasts follow the order of the answers: a success reported after its re-read does not replace
 * the toast of a change answered after it. Changes to a record the page sends whole or sets (the
 * settings, the gates, the vault policy, the Morning Report switch, the capture sources) go
 * through that record's chain, each built on what the change before it stored. A switch or slider
 * shows the user's choice while its save is on its way (`pending`), in every view that draws it.
 */
export function createFrameHandlers(ctx: HandlerContext) {
  const { client, chains, setState, refreshAll, pending } = ctx;
  const toasts = createToastOrder(ctx.showToast);
  const showToast = (msg: string, undoThreadId?: string, held?: boolean) => toasts.take()(msg, undoThreadId, held);
  let inspection = 0;

  const reported = async <T>(command: Promise<T>): Promise<T> => {
    try {
      return await command;
    } catch (reason) {
      showToast(commandErrorText(reason));
      throw reason;
    }
  };

  /** Re-reads the page's records, then shows the toast in the place its answer took. */
  const refreshThenToast = async (msg: string, undoThreadId?: string) => {
    const toast = toasts.take();
    await refreshAll();
    toast(msg, undoThreadId);
  };

  const saveEdited = (edit: SettingsEdit) => (current: UserSettings | null, askedAt: number) => {
    const next = current && edit(current);
    return next ? client.saveSettings(next, askedAt) : null;
  };

  /**
   * A restore can take seconds (each opener is waited for): `resumingId` names the thread or
   * snapshot being reopened so its button shows the wait. The toast says what the command
   * answered, its own refusal included ("Nothing could be reopened..."), since a count of zero
   * read as success would hide that nothing came back.
   */
  const restoring = async (
    id: string,
    command: Promise<RestoreResult>,
    success: (count: number) => string,
    fallback: string,
  ): Promise<void> => {
    setState({ resumingId: id });
    try {
      const result = await command;
      showToast(success(result.restoredCount));
    } catch (reason) {
      showToast(commandErrorText(reason, fallback) || fallback);
    } finally {
      // A second restore started meanwhile keeps its own busy state.
      if (ctx.getState().resumingId === id) setState({ resumingId: null });
    }
  };

  return {
    async changeCollectorState(state: string): Promise<void> {
      const changing = client.setCollectorState(state);
      changing.catch(() => pending.drop('collector'));
      await reported(pending.whileSaving('collector', { state }, changing));
      await refreshThenToast(collectorStateToast(state));
    },

    async pauseMinutes(minutes: number): Promise<void> {
      await reported(client.setCapturePaused(minutes));
      await refreshThenToast(pauseToast(minutes));
    },

    async inspectThread(threadId: string): Promise<void> {
      const mine = ++inspection;
      setState({ activeTab: 'focus', focusView: 'detail', detail: null, detailFailure: null });
      try {
        const detail = await client.getThreadDetail(threadId);
        // A slower answer for an earlier choice must not replace the thread the user picked last.
        if (mine === inspection) setState({ detail });
      } catch (reason) {
        if (mine === inspection) setState({ detailFailure: detailFailureText(commandErrorText(reason)) });
      }
    },

    restoreWorkspace(threadId: string, snapshotId?: string): Promise<void> {
      return restoring(
        threadId,
        client.restoreWorkspace(threadId, snapshotId),
        (count) => reopenedToast(count),
        'Could not reopen workspace items',
      );
    },

    async openUri(uri: string): Promise<void> {
      try {
        await client.openSingleUri(uri);
        showToast('Opened item');
      } catch {
        showToast('Unable to open that link');
      }
    },

    async snoozeThread(threadId: string, hours: number): Promise<void> {
      await reported(client.snoozeThread(threadId, hours));
      await refreshThenToast(`Snoozed for ${hours} hours`, threadId);
    },

    async markDone(threadId: string): Promise<void> {
      await reported(client.markThreadClosed(threadId));
      await refreshThenToast('Marked finished', threadId);
    },

    async undo(threadId: string): Promise<void> {
      await reported(client.reopenThread(threadId));
      ctx.clearToast();
      await refreshThenToast('Restored to your workspace');
    },

    async toggleMorningReport(enabled: boolean): Promise<void> {
      const setting = chains.morningReport.run((_current, askedAt) => client.setMorningReportPref(enabled, askedAt), {
        what: `turning the Morning Report ${enabled ? 'on' : 'off'}`,
      });
      const stored = await reported(pending.whileSaving('morningReport', { enabled }, setting));
      showToast(stored ? 'Morning Report turned on' : 'Morning Report turned off');
    },

    async handOff(threadId: string): Promise<void> {
      await reported(client.sendBriefToOrvane(threadId));
      showToast('Workspace summary copied for Orvane');
    },

    async sendBriefToOrvane(): Promise<void> {
      await reported(client.sendBriefToOrvane(ctx.getState().threads[0]?.threadId));
      showToast("Today's brief ready for Orvane");
    },

    restoreSnapshot(threadId: string, snapshotId: string, uris: string[]): Promise<void> {
      return restoring(
        snapshotId,
        client.restoreSnapshot(uris, threadId, snapshotId),
        (count) => reopenedToast(count, true),
        'No reopenable files or tabs in that checkpoint',
      );
    },

    /** Sends the gates as the change before stored them, with `key` set as the user last chose. */
    async setGate(key: keyof GatePolicy, value: boolean): Promise<void> {
      const setting = chains.gates.run(
        (current, askedAt) => {
          if (!current) return null;
          const next = { ...current, [key]: value };
          return client.updateGatePolicy(next, askedAt).then(() => next);
        },
        { what: `turning the AI handoff rule ${key} ${value ? 'on' : 'off'}` },
      );
      const stored = await reported(pending.whileSaving('gates', { [key]: value }, setting));
      if (stored) await refreshThenToast('AI handoff rules saved');
    },

    async togglePrimitive(id: string, enabled: boolean): Promise<void> {
      const toggling = chains.primitives.run(
        (current, askedAt) =>
          client
            .toggleCapturePrimitive(id, enabled, askedAt)
            .then(() => (current ?? []).map((source) => (source.id === id ? { ...source, enabled } : source))),
        { what: `turning the capture source ${id} ${enabled ? 'on' : 'off'}` },
      );
      await reported(pending.whileSaving('primitives', { [id]: enabled }, toggling));
      await refreshAll();
    },

    /**
     * Saves the settings as `edit` makes them from the record the previous change stored. Given
     * `replaceableAs`, a change of that name still waiting for its turn is dropped for this one.
     */
    async changeSettings(edit: SettingsEdit, replaceableAs?: string): Promise<void> {
      const saving = chains.settings.run(saveEdited(edit), { replaceableAs, what: edit.what });
      const saved = await reported(pending.whileSaving('settings', edit.shows ?? {}, saving));
      if (saved) await refreshThenToast('Saved');
    },

    async updateVaultPolicy(patch: VaultPatch): Promise<void> {
      await reported(
        chains.vault.run((_current, askedAt) => client.updateVaultPolicy(patch, askedAt), { what: 'a Vault preference' }),
      );
      await refreshThenToast('Preference saved');
    },

    async startLogin(provider: string): Promise<void> {
      await reported(client.startBrowserLogin(provider));
      showToast(signInToast(provider));
    },

    // Sign-in and sign-out answer the settings they leave: settings changes queued after them are
    // built on that record, not on the account as it was before.
    async completePairing(code: string): Promise<void> {
      await chains.settings.run((_current, askedAt) => client.completePairingCode(code, askedAt), {
        what: 'pairing with a code',
      });
    },

    async logout(): Promise<void> {
      await reported(chains.settings.run((_current, askedAt) => client.logoutAccount(askedAt), { what: 'signing out' }));
      await refreshThenToast('Switched back to Local-Only mode');
    },

    async exportLedger(): Promise<void> {
      const path = await reported(client.exportEncryptedLedger());
      showToast(`Backup saved to ${path}`);
    },

    /**
     * The confirmation of a destructive action is never lost: shown as soon as the wipe is
     * answered (not after the re-read, by when a later answer may have shown its own toast), and
     * held a while before a later toast takes its place.
     */
    async wipeHistory(): Promise<void> {
      await reported(client.wipeLocalHistory());
      showToast('Local history cleared', undefined, true);
      await refreshAll();
    },

    /** Finishing, skipping and closing the tour alike. */
    async completeTour(): Promise<void> {
      setState({ tourOpen: false });
      const tourRuns = Math.max(1, ctx.getState().tourRuns + 1);
      setState({ tourRuns });
      ctx.storage.write(TOUR_RUNS_KEY, String(tourRuns));
      await reported(
        chains.settings.run(
          saveEdited((settings) => (settings.onboardingCompleted ? null : { ...settings, onboardingCompleted: true })),
          { what: 'marking the Quick Tour as done' },
        ),
      );
    },
  };
}

export type FrameHandlers = ReturnType<typeof createFrameHandlers>;

import { commandErrorText } from '../client/commandError';
import type { CommandClient } from '../client/commandClient';
import type { GatePolicy, RestoreResult, UserSettings, VaultPatch } from '../records/types';
import type { FrameState } from './frameState';
import { TOUR_RUNS_KEY, type PageStorage } from './pageStorage';
import { collectorStateToast, detailFailureText, pauseToast, reopenedToast, signInToast } from './toastTexts';

export interface HandlerContext {
  client: CommandClient;
  storage: PageStorage;
  getState(): FrameState;
  setState(changes: Partial<FrameState>): void;
  refreshAll(): Promise<void>;
  showToast(msg: string, undoThreadId?: string): void;
  clearToast(): void;
}

/**
 * The actions the views run through the frame. A handler that reports success
 * in a toast does so only once its command succeeded; when the command fails,
 * the same toast shows the command's error text instead, and the handler's
 * promise rejects with it so the calling view can keep its form as it was.
 * A change that says nothing when it succeeds (a capture source, the tour's
 * completion) still shows its refusal: the switch or the dialog alone would
 * not tell the user that nothing changed.
 */
export function createFrameHandlers(ctx: HandlerContext) {
  const { client, setState, refreshAll, showToast } = ctx;
  let inspection = 0;

  const reported = async <T>(command: Promise<T>): Promise<T> => {
    try {
      return await command;
    } catch (reason) {
      showToast(commandErrorText(reason));
      throw reason;
    }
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
      await reported(client.setCollectorState(state));
      await refreshAll();
      showToast(collectorStateToast(state));
    },

    async pauseMinutes(minutes: number): Promise<void> {
      await reported(client.setCapturePaused(minutes));
      await refreshAll();
      showToast(pauseToast(minutes));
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
      await refreshAll();
      showToast(`Snoozed for ${hours} hours`, threadId);
    },

    async markDone(threadId: string): Promise<void> {
      await reported(client.markThreadClosed(threadId));
      await refreshAll();
      showToast('Marked finished', threadId);
    },

    async undo(threadId: string): Promise<void> {
      await reported(client.reopenThread(threadId));
      ctx.clearToast();
      await refreshAll();
      showToast('Restored to your workspace');
    },

    async toggleMorningReport(enabled: boolean): Promise<void> {
      const stored = await reported(client.setMorningReportPref(enabled));
      setState({ morningReportEnabled: stored });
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

    async updateGatePolicy(policies: GatePolicy): Promise<void> {
      await reported(client.updateGatePolicy(policies));
      await refreshAll();
      showToast('AI handoff rules saved');
    },

    async togglePrimitive(id: string, enabled: boolean): Promise<void> {
      await reported(client.toggleCapturePrimitive(id, enabled));
      await refreshAll();
    },

    async saveSettings(settings: UserSettings): Promise<void> {
      const saved = await reported(client.saveSettings(settings));
      setState({ settings: saved });
      await refreshAll();
      showToast('Saved');
    },

    async updateVaultPolicy(patch: VaultPatch): Promise<void> {
      const vaultPolicy = await reported(client.updateVaultPolicy(patch));
      setState({ vaultPolicy });
      await refreshAll();
      showToast('Preference saved');
    },

    async startLogin(provider: string): Promise<void> {
      await reported(client.startBrowserLogin(provider));
      showToast(signInToast(provider));
    },

    async completePairing(code: string): Promise<void> {
      const settings = await client.completePairingCode(code);
      setState({ settings });
    },

    async logout(): Promise<void> {
      const settings = await reported(client.logoutAccount());
      setState({ settings });
      await refreshAll();
      showToast('Switched back to Local-Only mode');
    },

    async exportLedger(): Promise<void> {
      const path = await reported(client.exportEncryptedLedger());
      showToast(`Backup saved to ${path}`);
    },

    async wipeHistory(): Promise<void> {
      await reported(client.wipeLocalHistory());
      await refreshAll();
      showToast('Local history cleared');
    },

    /** Finishing, skipping and closing the tour alike. */
    async completeTour(): Promise<void> {
      setState({ tourOpen: false });
      const tourRuns = Math.max(1, ctx.getState().tourRuns + 1);
      setState({ tourRuns });
      ctx.storage.write(TOUR_RUNS_KEY, String(tourRuns));
      const settings = ctx.getState().settings;
      if (settings && !settings.onboardingCompleted) {
        const saved = await reported(client.saveSettings({ ...settings, onboardingCompleted: true }));
        setState({ settings: saved });
      }
    },
  };
}

export type FrameHandlers = ReturnType<typeof createFrameHandlers>;

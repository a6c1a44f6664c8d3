import type { CommandClient } from '../client/commandClient';
import type { Unlisten } from '../client/shellBridge';
import { collectorStateFromPayload, setsSyncMode } from '../client/subscriptions';
import { firstLoadChanges } from './firstLoad';
import { createFrameHandlers } from './frameHandlers';
import { initialFrameState, type FrameState } from './frameState';
import { readTourRuns, type PageStorage } from './pageStorage';
import { createPendingChoices } from './pendingChoices';
import { documentVisibility, type PageVisibility } from './pageVisibility';
import { createRecordChains, markReads, withoutOvertakenReads } from './recordChains';
import { readAll } from './refreshReads';
import { routeChanges } from './routes';
import { isPlainMainPage } from './surface';
import { STATE_CHANGED_TOAST } from './toastTexts';
import { openUnsentNotes } from './unsentChanges';

export const REFRESH_INTERVAL_MS = 15_000;
export const TOAST_DURATION_MS = 5_000;
/** How long a held toast (the confirmation of a destructive action) stays before a later one replaces it. */
export const HELD_TOAST_MS = 2_500;

export interface FrameSubscriptions {
  onStateChanged(fn: (payload: unknown) => void): Promise<Unlisten>;
  onCollectorState(fn: (state: string) => void): Promise<Unlisten>;
  onNavigate(fn: (route: string) => void): Promise<Unlisten>;
  onSignInFailed?(fn: () => void): Promise<Unlisten>;
  onTrayActionRefused?(fn: () => void): Promise<Unlisten>;
}

/** A text the native side keeps for the main page: the event that one is kept, its take, and how it is shown. */
interface KeptText {
  listen?: (fn: () => void) => Promise<Unlisten>;
  take(): Promise<string | null>;
  show(text: string): void;
}

export interface FrameDeps {
  client: CommandClient;
  subscriptions: FrameSubscriptions;
  storage: PageStorage;
  surface: string | null;
  visibility?: PageVisibility;
}

/**
 * The page-level state of one page and everything that changes it: the
 * refresh passes, the native events, the routes, the toast and the handlers
 * the views act through. React renders it through `subscribe`/`getState`.
 */
export function createFrameController({
  client,
  subscriptions,
  storage,
  surface,
  visibility = documentVisibility,
}: FrameDeps) {
  // Only the main page changes the records that go through chains, and only it shows what a page
  // before it left unsent.
  const notes = isPlainMainPage(surface) ? openUnsentNotes(storage) : undefined;
  let state: FrameState = { ...initialFrameState(readTourRuns(storage)), notMade: notes?.notMade() ?? [] };
  let firstLoadDone = false;
  let today = '';
  let toastTimer: ReturnType<typeof setTimeout> | undefined;
  // A held toast keeps its place until then; the latest toast asked for meanwhile waits.
  let heldUntil = 0;
  let heldTimer: ReturnType<typeof setTimeout> | undefined;
  const listeners = new Set<() => void>();

  const setState = (changes: Partial<FrameState>) => {
    state = { ...state, ...changes };
    listeners.forEach((listener) => listener());
  };

  const pending = createPendingChoices(() => state, setState);
  const chains = createRecordChains({ client, getState: () => state, setState, pending, notes });

  const stopTimers = () => {
    if (toastTimer !== undefined) clearTimeout(toastTimer);
    if (heldTimer !== undefined) clearTimeout(heldTimer);
    toastTimer = undefined;
    heldTimer = undefined;
    heldUntil = 0;
  };

  const clearToast = () => {
    stopTimers();
    setState({ toast: null });
  };

  const showToast = (msg: string, undoThreadId?: string, held = false) => {
    const now = Date.now();
    if (now < heldUntil) {
      if (heldTimer !== undefined) clearTimeout(heldTimer);
      heldTimer = setTimeout(() => {
        heldTimer = undefined;
        showToast(msg, undoThreadId);
      }, heldUntil - now);
      return;
    }
    stopTimers();
    if (held) heldUntil = now + HELD_TOAST_MS;
    setState({ toast: undoThreadId === undefined ? { msg } : { msg, undoThreadId } });
    toastTimer = setTimeout(() => {
      toastTimer = undefined;
      setState({ toast: null });
    }, TOAST_DURATION_MS);
  };

  // Passes are neither cancelled nor queued: each applies its own answers when it finishes, but
  // for a record that a change may have overtaken meanwhile.
  const refreshAll = async () => {
    const passDate = today;
    const marks = markReads(chains);
    const results = await readAll(client, passDate);
    const changes: Partial<FrameState> = {
      health: results.health,
      morningReportEnabled: results.morningReportEnabled,
      primitives: results.primitives,
      threads: results.threads,
      snapshots: results.snapshots,
    };
    if (results.privacyStats) changes.privacyStats = results.privacyStats;
    if (results.vaultPolicy) changes.vaultPolicy = results.vaultPolicy;
    if (results.brief) changes.brief = results.brief;
    if (results.mcpStatus) changes.mcpStatus = results.mcpStatus;
    if (results.databaseStatus) changes.databaseStatus = results.databaseStatus;
    if (results.settings) {
      changes.settings = results.settings;
      if (!firstLoadDone && isPlainMainPage(surface)) {
        firstLoadDone = true;
        Object.assign(changes, firstLoadChanges(results, passDate, storage));
      }
    }
    // A pass that only brings what the page already shows changes nothing: the page is not
    // drawn again for it (a window left open would otherwise repaint every 15 s).
    const news = Object.entries(withoutOvertakenReads(changes, chains, marks, state)).filter(
      ([key, value]) => JSON.stringify(value) !== JSON.stringify(state[key as keyof FrameState]),
    );
    if (news.length > 0) setState(Object.fromEntries(news) as Partial<FrameState>);
  };

  const applyRoute = (route: string) => {
    const changes = routeChanges(route);
    if (changes) setState(changes);
  };

  const applyCollectorState = (payload: unknown) => {
    const next = collectorStateFromPayload(payload);
    if (!next) return;
    setState({ health: { ...state.health, state: next, isPaused: next === 'paused', isActive: next !== 'paused' } });
  };

  // Texts from outside the page that the native side keeps for the main page, so one raised before
  // this page listened (during start-up, or while it loads again) is shown too, as it is.
  const keptTexts: KeptText[] = [
    // A browser sign-in that went wrong, or that succeeded while cloud sync could not follow.
    // Nothing else says it (the account reads as connected all the same), so it stays until the
    // user closes it, not for a toast's time; the native side keeps it until then, so a page
    // loaded again shows it again.
    { listen: subscriptions.onSignInFailed, take: client.getSignInNotice, show: (text) => setState({ signInNotice: text }) },
    // A tray menu action the native side refused: shown as any other refusal in the main window,
    // for a toast's time, so it is handed out once.
    { listen: subscriptions.onTrayActionRefused, take: client.takeTrayActionRefusal, show: (text) => showToast(text) },
  ];

  const handlers = createFrameHandlers({
    client,
    chains,
    storage,
    getState: () => state,
    setState,
    refreshAll,
    showToast,
    clearToast,
    pending,
  });

  return {
    getState: () => state,
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    setState,
    showToast,
    clearToast,
    refreshAll,
    applyRoute,
    applyCollectorState,
    handlers,

    /** The user closed the sign-in notice: the native side forgets it too. */
    closeSignInNotice() {
      const text = state.signInNotice;
      setState({ signInNotice: null });
      if (text !== null) {
        client.closeSignInNotice(text).catch(() => {
          // Still kept natively: the next load shows it again, or it is settled meanwhile.
        });
      }
    },

    /** The user has read which changes a page before this one left unsent. */
    closeNotMade() {
      notes?.closeNotMade();
      setState({ notMade: [] });
    },

    /**
     * Reads now and every 15 s, and follows the native events, for the given
     * UTC date. The returned function stops all of it; the page starts again
     * when the date changes. A hidden page reads nothing until it is shown,
     * and reads at once then.
     */
    start(date: string): () => void {
      today = date;
      const refreshIfShown = () => {
        if (!visibility.isHidden()) void refreshAll();
      };
      refreshIfShown();
      const timer = setInterval(refreshIfShown, REFRESH_INTERVAL_MS);
      let stopped = false;
      const stops: Unlisten[] = [visibility.onShown(() => void refreshAll())];
      const keep = (subscription: Promise<Unlisten>) =>
        subscription.then(
          (stop) => (stopped ? stop() : stops.push(stop)),
          () => {
            // Without the event the page still follows the timer.
          },
        );
      keep(subscriptions.onCollectorState(applyCollectorState));
      keep(
        subscriptions.onStateChanged((payload) => {
          // The sync mode was set: a sign-in notice shown till now is put right or moot (a failure
          // of this same step comes after, on its own event, and is shown again).
          if (setsSyncMode(payload) && state.signInNotice !== null) setState({ signInNotice: null });
          refreshIfShown();
          showToast(STATE_CHANGED_TOAST);
        }),
      );
      keep(subscriptions.onNavigate(applyRoute));
      if (isPlainMainPage(surface)) {
        for (const { listen, take, show } of keptTexts) {
          if (!listen) continue;
          const showTaken = async () => {
            const text = await take().catch(() => null);
            if (text) show(text);
          };
          keep(listen(() => void showTaken()));
          void showTaken();
        }
      }
      return () => {
        stopped = true;
        clearInterval(timer);
        stops.splice(0).forEach((stop) => stop());
      };
    },

    dispose() {
      stopTimers();
    },
  };
}

export type FrameController = ReturnType<typeof createFrameController>;

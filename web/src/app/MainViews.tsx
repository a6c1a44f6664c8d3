import { BriefingSwitch } from '../components/BriefingSwitch';
import type { FrameController } from '../frame/frameController';
import type { FrameState } from '../frame/frameState';
import { AiAssistantsView } from '../views/AiAssistantsView';
import { FocusCanvas } from '../views/FocusCanvas';
import { MorningReportView } from '../views/MorningReportView';
import { PrivacyVaultView } from '../views/PrivacyVaultView';
import { SessionTimelineView } from '../views/SessionTimelineView';
import { SettingsView } from '../views/SettingsView';
import { WorkspaceDetailView } from '../views/WorkspaceDetailView';

interface MainViewsProps {
  state: FrameState;
  frame: FrameController;
}

/** The view of the active tab, handed its records and the frame's handlers. */
export function MainViews({ state, frame }: MainViewsProps) {
  const { handlers: h, setState, showToast } = frame;
  const machineName = state.health.machineName || state.settings?.deviceName || 'This PC';
  const toCanvas = () => setState({ focusView: 'canvas' });

  switch (state.activeTab) {
    case 'focus':
      if (state.focusView === 'detail') {
        return (
          <WorkspaceDetailView
            detail={state.detail}
            onBack={toCanvas}
            onResumeWindows={(threadId) => h.restoreWorkspace(threadId)}
            onOpenUri={h.openUri}
            onHandOffToOrvane={h.handOff}
            statusMessage={null}
            failure={state.detailFailure}
          />
        );
      }
      if (state.focusView === 'timeline') {
        return (
          <SessionTimelineView
            snapshots={state.snapshots}
            onBackToFocus={toCanvas}
            onRestoreMoment={h.restoreSnapshot}
            restoredMessage={null}
          />
        );
      }
      return (
        <FocusCanvas
          threads={state.threads}
          machineName={machineName}
          resumingId={state.resumingId}
          onInspectThread={h.inspectThread}
          onResumeThread={(threadId) => h.restoreWorkspace(threadId)}
          onOpenUri={h.openUri}
          onSnoozeThread={h.snoozeThread}
          onMarkDone={h.markDone}
          onOpenTimeline={() => setState({ focusView: 'timeline' })}
        />
      );
    case 'briefing':
      return (
        <>
          <BriefingSwitch briefingView={state.briefingView} onSelect={(briefingView) => setState({ briefingView })} />
          {state.briefingView === 'agents' ? (
            <AiAssistantsView
              mcp={state.mcpStatus}
              settings={state.settings}
              onSetGate={h.setGate}
              onSendBriefToOrvane={h.sendBriefToOrvane}
              onShowToast={(text) => showToast(text)}
            />
          ) : (
            <MorningReportView
              brief={state.brief}
              morningReportEnabled={state.morningReportEnabled}
              onToggleMorningReport={h.toggleMorningReport}
              onRestoreWorkspace={(threadId) => h.restoreWorkspace(threadId)}
              onOpenUri={h.openUri}
              onInspectThread={h.inspectThread}
              onSnoozeThread={h.snoozeThread}
              onMarkDone={h.markDone}
              onStartMorningSession={async () => {
                const first = state.brief?.priorityQueue[0];
                if (first) await h.restoreWorkspace(first.threadId);
              }}
            />
          )}
        </>
      );
    case 'vault':
      return (
        <PrivacyVaultView
          health={state.health}
          settings={state.settings}
          privacyStats={state.privacyStats}
          vaultPolicy={state.vaultPolicy}
          primitives={state.primitives}
          onChangeCollectorState={h.changeCollectorState}
          onPauseMinutes={h.pauseMinutes}
          onTogglePrimitive={h.togglePrimitive}
          onChangeSettings={h.changeSettings}
          onStartLogin={h.startLogin}
          onCompletePairing={h.completePairing}
          onLogout={h.logout}
          onOpenSettings={() => setState({ activeTab: 'settings' })}
        />
      );
    case 'settings':
      return (
        <SettingsView
          health={state.health}
          settings={state.settings}
          vaultPolicy={state.vaultPolicy}
          morningReportEnabled={state.morningReportEnabled}
          onToggleMorningReport={h.toggleMorningReport}
          onChangeSettings={h.changeSettings}
          onUpdateVaultPolicy={h.updateVaultPolicy}
          onStartLogin={h.startLogin}
          onLogout={h.logout}
          onExportLedger={h.exportLedger}
          onWipeHistory={h.wipeHistory}
          onOpenAiAssistants={() => setState({ activeTab: 'briefing', briefingView: 'agents' })}
          onReplayTour={() => setState({ tourOpen: true })}
        />
      );
  }
}

import { useEffect, useRef } from 'react';
import { DatabaseBanner } from '../components/DatabaseBanner';
import { NotMadeNotice } from '../components/NotMadeNotice';
import { SignInNotice } from '../components/SignInNotice';
import { Toast } from '../components/Toast';
import { TitleBar } from '../components/titlebar/TitleBar';
import { QuickTour } from '../components/tour/QuickTour';
import type { FrameController } from '../frame/frameController';
import type { FrameState, Tab } from '../frame/frameState';
import { act } from '../views/act';
import { RestoreBusy } from '../views/restoreBusy';
import { SpotlightRecall } from '../views/SpotlightRecall';
import { MainViews } from './MainViews';

interface MainWindowProps {
  state: FrameState;
  frame: FrameController;
}

export function MainWindow({ state, frame }: MainWindowProps) {
  const { handlers: h, setState } = frame;
  const onSelectTab = (tab: Tab) => setState(tab === 'focus' ? { activeTab: tab, focusView: 'canvas' } : { activeTab: tab });
  const shieldOn = state.health.state === 'shield';
  const views = useRef<HTMLElement>(null);
  // The views share one scrolling area: a view scrolled down must not make the next one open mid-page.
  useEffect(() => {
    if (views.current) views.current.scrollTop = 0;
  }, [state.activeTab, state.focusView, state.briefingView]);

  return (
    <div className="flex flex-col w-screen h-screen overflow-hidden bg-[#02050B] text-[#F8FAFC]">
      {/* Behind the open Quick Tour nothing can be focused, clicked or read out. */}
      <div data-testid="tour-background" inert={state.tourOpen} className="flex min-h-0 flex-1 flex-col">
        <TitleBar
          activeTab={state.activeTab}
          onSelectTab={onSelectTab}
          briefCount={state.brief?.priorityQueue.length ?? 0}
          collectorState={state.health.state}
          isPaused={state.health.isPaused || state.health.state === 'paused'}
          showQuickTourPill={state.tourRuns < 2}
          onPauseMinutes={h.pauseMinutes}
          onChangeState={h.changeCollectorState}
          onOpenTour={() => setState({ tourOpen: true })}
        />
        <DatabaseBanner status={state.databaseStatus} />
        <SignInNotice text={state.signInNotice} onClose={frame.closeSignInNotice} />
        <NotMadeNotice changes={state.notMade} onClose={frame.closeNotMade} />
        <main ref={views} className="flex-1 min-h-0 overflow-y-auto bg-[#02050B]">
          <RestoreBusy.Provider value={state.resumingId}>
            <MainViews state={state} frame={frame} />
          </RestoreBusy.Provider>
        </main>
        <SpotlightRecall
          open={state.spotlightOpen}
          threads={state.threads}
          collectorState={state.health.state}
          onClose={() => setState({ spotlightOpen: false })}
          onSelectThread={(threadId) => act(h.inspectThread(threadId))}
          onOpenTimeline={() => setState({ activeTab: 'focus', focusView: 'timeline' })}
          onOpenBrief={() => setState({ activeTab: 'briefing', briefingView: 'report' })}
          onToggleShield={() => act(h.changeCollectorState(shieldOn ? 'live' : 'shield'))}
        />
      </div>
      <QuickTour open={state.tourOpen} onComplete={h.completeTour} onDismiss={() => act(h.completeTour())} />
      <Toast toast={state.toast} onUndo={(threadId) => act(h.undo(threadId))} />
    </div>
  );
}

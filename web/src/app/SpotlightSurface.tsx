import { commandClient } from '../client/pageClient';
import type { FrameController } from '../frame/frameController';
import type { FrameState } from '../frame/frameState';
import { act } from '../views/act';
import { SpotlightRecall } from '../views/SpotlightRecall';

/** The spotlight window: every choice opens the main window on a route, then hides this window. */
export function SpotlightSurface({ state, frame }: { state: FrameState; frame: FrameController }) {
  const shieldOn = state.health.state === 'shield';
  return (
    <div className="p-[12px] bg-transparent">
      <SpotlightRecall
        open
        threads={state.threads}
        collectorState={state.health.state}
        onClose={() => act(commandClient.windowClose())}
        onSelectThread={() => act(commandClient.openMainWindow('focus'))}
        onOpenTimeline={() => act(commandClient.openMainWindow('timeline'))}
        onOpenBrief={() => act(commandClient.openMainWindow('brief'))}
        onToggleShield={() => act(frame.handlers.changeCollectorState(shieldOn ? 'live' : 'shield'))}
      />
    </div>
  );
}

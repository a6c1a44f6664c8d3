import { useEffect } from 'react';
import { commandClient } from '../client/pageClient';
import type { FrameController } from '../frame/frameController';
import type { FrameState } from '../frame/frameState';
import { act } from '../views/act';
import { TrayCard } from '../views/TrayCard';
import { registerPopoverDismiss } from './popoverDismiss';

export function TraySurface({ state, frame }: { state: FrameState; frame: FrameController }) {
  useEffect(() => registerPopoverDismiss(window, () => act(commandClient.windowClose())), []);
  // The card fills its window but for 8 px all round: the window is sized for the card, and a
  // transparent strip below it would still take the clicks meant for the desktop there.
  return (
    <div className="h-full p-[8px] bg-transparent">
      <TrayCard
        health={state.health}
        activeThread={state.threads[0] ?? null}
        onChangeState={frame.handlers.changeCollectorState}
        onOpenFocusCanvas={() => act(commandClient.openMainWindow('focus'))}
        onViewTimeline={() => act(commandClient.openMainWindow('timeline'))}
        onOpenSettings={() => act(commandClient.openMainWindow('settings'))}
      />
    </div>
  );
}

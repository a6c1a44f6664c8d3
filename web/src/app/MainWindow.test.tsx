import { act, cleanup, render, screen } from '@testing-library/react';
import { useSyncExternalStore } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { onCollectorState, onNavigate, onStateChanged } from '../client/subscriptions';
import { createFrameController, type FrameController } from '../frame/frameController';
import { TOUR_RUNS_KEY } from '../frame/pageStorage';
import { removeFakeBridge } from '../testing/fakeBridge';
import { memoryStorage } from '../testing/memoryStorage';
import { nativeFromSamples } from '../testing/nativeFromSamples';
import { MainWindow } from './MainWindow';

afterEach(() => {
  cleanup();
  removeFakeBridge();
});

function Shown({ frame }: { frame: FrameController }) {
  const state = useSyncExternalStore(frame.subscribe, frame.getState);
  return <MainWindow state={state} frame={frame} />;
}

describe('main window', () => {
  it('opens every view at its top, however far the last one was scrolled', () => {
    const { client } = nativeFromSamples();
    const frame = createFrameController({
      client,
      subscriptions: { onStateChanged, onCollectorState, onNavigate },
      storage: memoryStorage({ [TOUR_RUNS_KEY]: '2' }),
      surface: null,
    });
    render(<Shown frame={frame} />);
    const views = screen.getByRole('main');
    for (const changes of [{ activeTab: 'vault' }, { activeTab: 'briefing' }, { briefingView: 'agents' }, { activeTab: 'focus', focusView: 'timeline' }] as const) {
      views.scrollTop = 900;
      act(() => frame.setState(changes));
      expect(views.scrollTop).toBe(0);
    }
  });
});

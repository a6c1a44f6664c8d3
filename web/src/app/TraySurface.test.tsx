import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useSyncExternalStore } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { onCollectorState, onNavigate, onStateChanged } from '../client/subscriptions';
import { createFrameController, type FrameController } from '../frame/frameController';
import { removeFakeBridge } from '../testing/fakeBridge';
import { memoryStorage } from '../testing/memoryStorage';
import { nativeFromSamples } from '../testing/nativeFromSamples';
import { TraySurface } from './TraySurface';

afterEach(() => {
  cleanup();
  removeFakeBridge();
});

function Shown({ frame }: { frame: FrameController }) {
  const state = useSyncExternalStore(frame.subscribe, frame.getState);
  return <TraySurface state={state} frame={frame} />;
}

const REFUSAL =
  'the policy file /home/u/.local/share/OrvaneTorlu/collector-policy.json does not parse: expected a value at line 3, column 1; it is left as it is';

describe('tray surface', () => {
  // The frame's toast is not drawn here: the card itself must say that nothing changed.
  it.each([
    ['Pause', 'paused'],
    ['Shield', 'shield'],
  ])('a refused %s shows the refusal on the card, which keeps the state it had', async (name, state) => {
    const { bridge, client } = nativeFromSamples();
    bridge.answers.set('set_collector_state', () => {
      throw REFUSAL;
    });
    const frame = createFrameController({
      client,
      subscriptions: { onStateChanged, onCollectorState, onNavigate },
      storage: memoryStorage(),
      surface: 'tray',
    });
    await frame.refreshAll();
    render(<Shown frame={frame} />);
    const buttons = screen.getAllByRole('button', { name });
    fireEvent.click(buttons[buttons.length - 1]);
    await act(async () => {});
    expect(bridge.calls.at(-1)).toEqual({ cmd: 'set_collector_state', args: { state } });
    expect(screen.getByTestId('tray-refusal').textContent).toBe(REFUSAL);
    expect(screen.getByTestId('tray-state').textContent).toBe('Watching');
    frame.dispose();
  });
});

import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useSyncExternalStore } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { DemoStore } from '../client/demo/demoStore';
import { onCollectorState, onNavigate, onStateChanged } from '../client/subscriptions';
import { createFrameController, type FrameController } from '../frame/frameController';
import type { FrameState } from '../frame/frameState';
import { TOUR_RUNS_KEY } from '../frame/pageStorage';
import { withPendingChoices } from '../frame/pendingChoices';
import { removeFakeBridge, type FakeBridge } from '../testing/fakeBridge';
import { holdCommands, type HeldCall } from '../testing/heldCommands';
import { memoryStorage } from '../testing/memoryStorage';
import { nativeFromSamples } from '../testing/nativeFromSamples';
import { MainWindow } from './MainWindow';

const LOCKED = 'the collector policy file /home/u/.local/share/OrvaneTorlu/collector-policy.json: still locked by another writer after 2000 ms; it is left as it is';

let bridge: FakeBridge;
let store: DemoStore;
let frame: FrameController;

function Shown() {
  const state = useSyncExternalStore(frame.subscribe, frame.getState);
  return <MainWindow state={withPendingChoices(state)} frame={frame} />;
}

const settle = () => act(async () => {});
const go = (changes: Partial<FrameState>) => act(() => frame.setState(changes));

beforeEach(async () => {
  const native = nativeFromSamples();
  ({ bridge, store } = native);
  store.settings = { ...store.settings, accountEmail: 'dev@example.test', syncMode: 'pro_cloud', briefThreshold: 70 };
  store.gatePolicies = { requireApprovalExternal: true, shareActiveThreadOnly: true, autoRedactSecrets: true };
  frame = createFrameController({
    client: native.client,
    subscriptions: { onStateChanged, onCollectorState, onNavigate },
    storage: memoryStorage({ [TOUR_RUNS_KEY]: '2' }),
    surface: null,
  });
  await frame.refreshAll();
  render(<Shown />);
});

afterEach(() => {
  cleanup();
  frame.dispose();
  removeFakeBridge();
});

interface Control {
  name: string;
  command: string;
  /** Brings the control on screen. */
  open(): void;
  /** What it shows now. */
  read(): string | null;
  /** The user flips or moves it; answers what it then shows. */
  use(): void;
}

const switchNamed = (name: string) => () => screen.getByRole('switch', { name }).getAttribute('aria-checked');
const flip = (name: string) => () => fireEvent.click(screen.getByRole('switch', { name }));
const slider = () => screen.getByRole('slider', { name: 'Briefing threshold' }) as HTMLInputElement;

const CONTROLS: Control[] = [
  { name: 'Morning Report (Settings)', command: 'set_morning_report_pref', open: () => go({ activeTab: 'settings' }), read: switchNamed('Morning Report'), use: flip('Morning Report') },
  {
    name: 'Zero-Knowledge Encrypted Backup',
    command: 'save_settings',
    open: () => go({ activeTab: 'settings' }),
    read: switchNamed('Zero-Knowledge Encrypted Backup'),
    use: flip('Zero-Knowledge Encrypted Backup'),
  },
  {
    name: 'the briefing threshold',
    command: 'save_settings',
    open: () => go({ activeTab: 'settings' }),
    read: () => slider().value,
    use: () => fireEvent.change(slider(), { target: { value: String(Number(slider().value) + 5) } }),
  },
  {
    name: 'an AI handoff gate',
    command: 'update_gate_policy',
    open: () => go({ activeTab: 'briefing', briefingView: 'agents' }),
    read: switchNamed('Always hide passwords & keys'),
    use: flip('Always hide passwords & keys'),
  },
  { name: 'a capture source', command: 'toggle_capture_primitive', open: () => go({ activeTab: 'vault' }), read: switchNamed('Clipboard Bridges'), use: flip('Clipboard Bridges') },
  { name: 'Private Shield', command: 'set_collector_state', open: () => go({ activeTab: 'vault' }), read: switchNamed('Private Shield'), use: flip('Private Shield') },
];

describe('a choice on its way belongs to the record, not the control', () => {
  it.each(CONTROLS)('$name shows the choice until its answer, and after a refusal only what is stored', async (control) => {
    const held: HeldCall[] = holdCommands(bridge, control.command);
    control.open();
    const stored = control.read();
    control.use();
    await settle();
    const chosen = control.read();
    expect(chosen).not.toBe(stored);
    // Its answer shows what was stored: the choice.
    held.shift()!.answer();
    await settle();
    expect(control.read()).toBe(chosen);

    // A refused choice: the stored value shows again.
    control.use();
    await settle();
    expect(control.read()).not.toBe(chosen);
    held.shift()!.refuse(LOCKED);
    await settle();
    expect(screen.getByTestId('toast').textContent).toBe(LOCKED);
    expect(control.read()).toBe(chosen);
  });

  it('once a change to a record is refused, none of its choices still on their way shows; they are sent and their answers show', async () => {
    const held = holdCommands(bridge, 'toggle_capture_primitive');
    go({ activeTab: 'vault' });
    const sources = ['Clipboard Bridges', 'Active Apps & Windows', 'Saved & Edited Files'];
    const stored = sources.map((name) => switchNamed(name)());
    sources.forEach((name) => flip(name)());
    await settle();
    expect(sources.map((name) => switchNamed(name)())).toEqual(stored.map((on) => String(on !== 'true')));
    held.shift()!.refuse(LOCKED);
    await settle();
    expect(screen.getByTestId('toast').textContent).toBe(LOCKED);
    expect(sources.map((name) => switchNamed(name)())).toEqual(stored);
    // The two behind it are still sent, and once answered show what they stored.
    held.shift()!.answer();
    await settle();
    held.shift()!.answer();
    await settle();
    expect(bridge.calls.filter((call) => call.cmd === 'toggle_capture_primitive')).toHaveLength(3);
    expect(sources.map((name) => switchNamed(name)())).toEqual([stored[0], ...stored.slice(1).map((on) => String(on !== 'true'))]);
  });

  it('a slider left with its save under way shows the choice when the view is opened again', async () => {
    const held = holdCommands(bridge, 'save_settings');
    go({ activeTab: 'settings' });
    fireEvent.change(slider(), { target: { value: '85' } });
    go({ activeTab: 'focus' });
    go({ activeTab: 'settings' });
    expect(slider().value).toBe('85');
    held.shift()!.answer();
    await settle();
    expect(slider().value).toBe('85');
    expect(store.settings.briefThreshold).toBe(85);
  });

  it("the Briefing view's Morning Report switch shows the Settings one's choice while it saves", async () => {
    const held = holdCommands(bridge, 'set_morning_report_pref');
    go({ activeTab: 'settings' });
    expect(switchNamed('Morning Report')()).toBe('true');
    flip('Morning Report')();
    go({ activeTab: 'briefing', briefingView: 'report' });
    expect(switchNamed('Morning Report')()).toBe('false');
    held.shift()!.answer();
    await settle();
    expect(switchNamed('Morning Report')()).toBe('false');
  });
});

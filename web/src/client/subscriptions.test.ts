import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, removeFakeBridge } from '../testing/fakeBridge';
import { collectorStateFromPayload, onCollectorState, onNavigate, onStateChanged, setsSyncMode } from './subscriptions';

afterEach(removeFakeBridge);

describe('collector-state payload', () => {
  it.each([
    [undefined, 'live'],
    [null, 'live'],
    ['', 'live'],
    ['live', 'live'],
    ['PAUSED', 'paused'],
    ['Shield', 'shield'],
    ['standby', undefined],
    [42, undefined],
  ])('%j gives %j', (payload, expected) => {
    expect(collectorStateFromPayload(payload)).toBe(expected);
  });
});

describe('inside the shell', () => {
  it('listens through the event plugin and passes only known collector states', async () => {
    const bridge = installFakeBridge();
    const seen: string[] = [];
    const stop = await onCollectorState((state) => seen.push(state));
    const listen = bridge.calls[0];
    expect(listen.cmd).toBe('plugin:event|listen');
    expect(listen.args).toEqual({ event: 'torlu://collector-state', target: { kind: 'Any' }, handler: expect.any(Number) });

    bridge.emit('torlu://collector-state', 'PAUSED');
    bridge.emit('torlu://collector-state', 'bogus');
    bridge.emit('torlu://collector-state');
    expect(seen).toEqual(['paused', 'live']);

    stop();
    stop();
    const unlistens = bridge.calls.filter((c) => c.cmd === 'plugin:event|unlisten');
    expect(unlistens).toEqual([{ cmd: 'plugin:event|unlisten', args: { event: 'torlu://collector-state', eventId: expect.any(Number) } }]);
    bridge.emit('torlu://collector-state', 'shield');
    expect(seen).toEqual(['paused', 'live']);
  });

  it('calls the state-changed listener whatever the payload, with the payload', async () => {
    const bridge = installFakeBridge();
    const fn = vi.fn();
    await onStateChanged(fn);
    bridge.emit('torlu-state-changed', { syncMode: 'pro_cloud' });
    bridge.emit('torlu-state-changed', { updatedAt: 1 });
    expect(fn.mock.calls).toEqual([[{ syncMode: 'pro_cloud' }], [{ updatedAt: 1 }]]);
    expect(fn.mock.calls.map(([payload]) => setsSyncMode(payload))).toEqual([true, false]);
  });

  it('follows both navigation events, skips empty routes, and stops both', async () => {
    const bridge = installFakeBridge();
    const routes: string[] = [];
    const stop = await onNavigate((route) => routes.push(route));
    expect(bridge.listenerCount('navigate-view')).toBe(1);
    expect(bridge.listenerCount('torlu://navigate')).toBe(1);
    bridge.emit('torlu://navigate', 'brief');
    bridge.emit('navigate-view', 'brief');
    bridge.emit('navigate-view', '');
    bridge.emit('navigate-view');
    expect(routes).toEqual(['brief', 'brief']);
    stop();
    expect(bridge.listenerCount('navigate-view')).toBe(0);
    expect(bridge.listenerCount('torlu://navigate')).toBe(0);
  });

  it('releases the callback when the shell refuses the subscription', async () => {
    const bridge = installFakeBridge();
    const unregister = vi.spyOn(bridge, 'unregisterCallback');
    bridge.invoke = async () => {
      throw 'event.listen not allowed';
    };
    await expect(onStateChanged(() => {})).rejects.toBe('event.listen not allowed');
    expect(unregister).toHaveBeenCalledTimes(1);
  });
});

describe('outside the shell', () => {
  it('follows window events for the collector state and the state change', async () => {
    const states: string[] = [];
    const changed = vi.fn();
    const stopState = await onCollectorState((s) => states.push(s));
    const stopChanged = await onStateChanged(changed);
    window.dispatchEvent(new CustomEvent('torlu://collector-state', { detail: 'shield' }));
    window.dispatchEvent(new CustomEvent('torlu://collector-state'));
    window.dispatchEvent(new Event('torlu-state-changed'));
    stopState();
    stopChanged();
    window.dispatchEvent(new CustomEvent('torlu://collector-state', { detail: 'live' }));
    window.dispatchEvent(new Event('torlu-state-changed'));
    expect(states).toEqual(['shield']);
    expect(changed).toHaveBeenCalledTimes(1);
  });

  it('has no navigation to follow', async () => {
    const stop = await onNavigate(() => {
      throw new Error('not expected');
    });
    expect(() => stop()).not.toThrow();
  });
});

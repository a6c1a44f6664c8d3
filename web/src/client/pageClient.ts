// The command client of this page, with the sample store created once when the
// page's script loads.
import { createCommandClient } from './commandClient';
import { createDemoCommands } from './demo/demoCommands';
import { createDemoStore } from './demo/demoStore';
import { COLLECTOR_STATE_EVENT } from './subscriptions';

const nowSeconds = () => Math.floor(Date.now() / 1000);

export const demoStore = createDemoStore(nowSeconds(), typeof location !== 'undefined' ? location.search : '');

const demoCommands = createDemoCommands(demoStore, {
  now: nowSeconds,
  writeClipboard(text) {
    navigator.clipboard?.writeText(text).catch(() => {
      // The browser may refuse clipboard access; the preview goes on without it.
    });
  },
  openTab(url) {
    window.open(url, '_blank', 'noopener,noreferrer');
  },
  notifyCollectorState(state) {
    window.dispatchEvent(new CustomEvent(COLLECTOR_STATE_EVENT, { detail: state }));
  },
});

export const commandClient = createCommandClient(demoCommands);

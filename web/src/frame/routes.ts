import type { FrameState } from './frameState';

/** What a navigation route shows in the main window; null for an empty route, which changes nothing. */
export function routeChanges(route: string | null | undefined): Partial<FrameState> | null {
  if (!route) return null;
  switch (route) {
    case 'brief':
    case 'briefing':
      return { activeTab: 'briefing', briefingView: 'report' };
    case 'privacy':
    case 'vault':
      return { activeTab: 'vault' };
    case 'settings':
    case 'remembers':
      return { activeTab: 'settings' };
    case 'timeline':
      return { activeTab: 'focus', focusView: 'timeline' };
    default:
      return { activeTab: 'focus', focusView: 'canvas' };
  }
}

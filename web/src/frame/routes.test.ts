import { describe, expect, it } from 'vitest';
import { routeChanges } from './routes';

describe('routes', () => {
  it.each([
    ['brief', { activeTab: 'briefing', briefingView: 'report' }],
    ['briefing', { activeTab: 'briefing', briefingView: 'report' }],
    ['privacy', { activeTab: 'vault' }],
    ['vault', { activeTab: 'vault' }],
    ['settings', { activeTab: 'settings' }],
    ['remembers', { activeTab: 'settings' }],
    ['timeline', { activeTab: 'focus', focusView: 'timeline' }],
    ['focus', { activeTab: 'focus', focusView: 'canvas' }],
    ['somewhere-else', { activeTab: 'focus', focusView: 'canvas' }],
  ])('%s', (route, expected) => {
    expect(routeChanges(route)).toEqual(expected);
  });

  it.each(['', undefined, null])('ignores the empty route %j', (route) => {
    expect(routeChanges(route)).toBeNull();
  });
});

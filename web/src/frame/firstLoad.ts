import type { FrameState } from './frameState';
import { MORNING_BRIEF_DATE_KEY, type PageStorage } from './pageStorage';
import type { RefreshResults } from './refreshReads';

/**
 * What the main window shows on its first load: the Quick Tour until onboarding
 * is done, otherwise the Morning Report once per UTC day when it has
 * something to recap. Called with a pass whose settings read succeeded.
 */
export function firstLoadChanges(
  results: RefreshResults,
  today: string,
  storage: PageStorage,
): Partial<FrameState> {
  if (!results.settings?.onboardingCompleted) return { tourOpen: true };
  if (!results.morningReportEnabled || !results.brief || results.brief.recapItems.length === 0) return {};
  const marker = storage.read(MORNING_BRIEF_DATE_KEY);
  if (!marker.ok || marker.value === today) return {};
  if (!storage.write(MORNING_BRIEF_DATE_KEY, today)) return {};
  return { activeTab: 'briefing', briefingView: 'report' };
}

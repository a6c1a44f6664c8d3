import { useEffect, useMemo, useState, useSyncExternalStore } from 'react';
import { commandClient } from '../client/pageClient';
import { onCollectorState, onNavigate, onSignInFailed, onStateChanged, onTrayActionRefused } from '../client/subscriptions';
import { createFrameController } from '../frame/frameController';
import { createPageStorage } from '../frame/pageStorage';
import { withPendingChoices } from '../frame/pendingChoices';
import { isPlainMainPage, isTransparentSurface, readSurface } from '../frame/surface';
import { utcToday } from '../frame/today';
import { MainWindow } from './MainWindow';
import { registerSpotlightShortcut } from './spotlightShortcut';
import { SpotlightSurface } from './SpotlightSurface';
import { TraySurface } from './TraySurface';

export function App() {
  const [surface] = useState(() => readSurface(window.location.search));
  const [frame] = useState(() =>
    createFrameController({
      client: commandClient,
      subscriptions: { onStateChanged, onCollectorState, onNavigate, onSignInFailed, onTrayActionRefused },
      storage: createPageStorage(() => window.localStorage),
      surface,
    }),
  );
  const stored = useSyncExternalStore(frame.subscribe, frame.getState);
  // Every view draws the records with the user's choices on their way in place.
  const state = useMemo(() => withPendingChoices(stored), [stored]);
  // Recomputed at every render: a new UTC day restarts the reads with the new date at once.
  const today = utcToday();

  useEffect(() => {
    const root = document.documentElement;
    root.classList.toggle('torlu-transparent', isTransparentSurface(surface));
    return () => root.classList.remove('torlu-transparent');
  }, [surface]);

  useEffect(() => frame.start(today), [frame, today]);

  useEffect(() => {
    if (!isPlainMainPage(surface)) return;
    return registerSpotlightShortcut(window, () => frame.setState({ spotlightOpen: !frame.getState().spotlightOpen }));
  }, [frame, surface]);

  useEffect(() => () => frame.dispose(), [frame]);

  if (surface === 'tray') return <TraySurface state={state} frame={frame} />;
  if (surface === 'spotlight') return <SpotlightSurface state={state} frame={frame} />;
  return <MainWindow state={state} frame={frame} />;
}

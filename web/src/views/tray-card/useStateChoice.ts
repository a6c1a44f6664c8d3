import { useCallback, useRef, useState } from 'react';
import { commandErrorText } from '../../client/commandError';

/** Said when a refusal comes without words of its own. */
export const STATE_NOT_CHANGED = 'The state was not changed.';

/**
 * A state chosen on the card, and what refused it. The frame's toast is not drawn on this surface,
 * so a refusal would leave the card as it was without a word: its text stays on the card until the
 * next choice or until closed. Only the last choice's answer counts, however the answers arrive.
 */
export function useStateChoice(onChangeState: (state: string) => Promise<void>) {
  const [refusal, setRefusal] = useState<string | null>(null);
  const latest = useRef(0);

  const choose = useCallback(
    (state: string) => {
      const mine = ++latest.current;
      setRefusal(null);
      onChangeState(state).catch((reason: unknown) => {
        if (mine === latest.current) setRefusal(commandErrorText(reason, STATE_NOT_CHANGED) || STATE_NOT_CHANGED);
      });
    },
    [onChangeState],
  );

  return { refusal, choose, dismiss: () => setRefusal(null) };
}

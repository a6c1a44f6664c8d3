import { useEffect, useRef, useState } from 'react';
import { commandClient } from '../../client/pageClient';

/**
 * The configuration text for the chosen client, form and key. Requests may
 * overlap; only the answer to the newest one is kept, and a failed request
 * leaves the previous text.
 */
export function useConfigText(client: string, mode: string, personalToken: string): string {
  const [configText, setConfigText] = useState('');
  const newest = useRef(0);

  useEffect(() => {
    const request = ++newest.current;
    commandClient.getMcpConfigSnippet(client, mode, personalToken).then(
      (text) => {
        if (request === newest.current) setConfigText(text);
      },
      () => {},
    );
  }, [client, mode, personalToken]);

  return configText;
}

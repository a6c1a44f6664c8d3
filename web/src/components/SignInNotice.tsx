import { CloudAlert } from 'lucide-react';
import { AlertStrip } from './AlertStrip';

interface SignInNoticeProps {
  text: string | null;
  onClose(): void;
}

/**
 * What went wrong with a browser sign-in, in its own words. It arrives once, while the user may be
 * looking at the browser, and the account may read as connected all the same: it stays until closed.
 */
export function SignInNotice({ text, onClose }: SignInNoticeProps) {
  if (!text) return null;
  return (
    <AlertStrip testId="sign-in-notice" icon={CloudAlert} text={text} closeLabel="Close sign-in message" onClose={onClose} />
  );
}

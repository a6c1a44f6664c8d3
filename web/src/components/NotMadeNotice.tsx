import { CircleAlert } from 'lucide-react';
import { notMadeText } from '../frame/toastTexts';
import { AlertStrip } from './AlertStrip';

interface NotMadeNoticeProps {
  /** The changes, in the user's words, that a page before this one had not sent when it went away. */
  changes: string[];
  onClose(): void;
}

/**
 * Changes the user asked for that were never made: they waited in the page for the one before
 * them, and the page went away (reloaded, or TORLU quit) first. It stays until closed, so it is
 * not missed at a start.
 */
export function NotMadeNotice({ changes, onClose }: NotMadeNoticeProps) {
  if (changes.length === 0) return null;
  return (
    <AlertStrip
      testId="not-made-notice"
      icon={CircleAlert}
      text={notMadeText(changes)}
      closeLabel="Close the message about changes not made"
      onClose={onClose}
    />
  );
}

import { CircleAlert } from 'lucide-react';
import { notMadeText } from '../frame/toastTexts';
import { CloseButton } from './CloseButton';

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
    <div
      role="alert"
      data-testid="not-made-notice"
      className="flex shrink-0 items-start gap-[10px] border-b border-[#FF6A00] bg-[#2A1606] px-[24px] py-[10px] text-[12.5px] text-[#F8FAFC]"
    >
      <CircleAlert size={16} className="mt-[1px] shrink-0 text-[#FF6A00]" aria-hidden="true" />
      <span data-testid="not-made-notice-text" className="min-w-0 flex-1 break-words">
        {notMadeText(changes)}
      </span>
      <CloseButton
        label="Close the message about changes not made"
        onClick={onClose}
        iconSize={14}
        className="shrink-0 rounded-[5px] border-0 bg-transparent p-[2px] text-[#94A3B8] hover:text-[#F8FAFC] cursor-pointer"
      />
    </div>
  );
}

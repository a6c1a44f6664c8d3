import { CloudAlert } from 'lucide-react';
import { CloseButton } from './CloseButton';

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
    <div
      role="alert"
      data-testid="sign-in-notice"
      className="flex shrink-0 items-start gap-[10px] border-b border-[#FF6A00] bg-[#2A1606] px-[24px] py-[10px] text-[12.5px] text-[#F8FAFC]"
    >
      <CloudAlert size={16} className="mt-[1px] shrink-0 text-[#FF6A00]" aria-hidden="true" />
      <span data-testid="sign-in-notice-text" className="min-w-0 flex-1 break-words">
        {text}
      </span>
      <CloseButton
        label="Close sign-in message"
        onClick={onClose}
        iconSize={14}
        className="shrink-0 rounded-[5px] border-0 bg-transparent p-[2px] text-[#94A3B8] hover:text-[#F8FAFC] cursor-pointer"
      />
    </div>
  );
}

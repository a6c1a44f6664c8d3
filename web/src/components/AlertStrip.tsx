import type { LucideIcon } from 'lucide-react';
import { CloseButton } from './CloseButton';

interface AlertStripProps {
  /** Names the strip and its text for tests: `${testId}` and `${testId}-text`. */
  testId: string;
  icon: LucideIcon;
  text: string;
  /** What the close button says to assistive technology. */
  closeLabel: string;
  onClose(): void;
}

/** A message across the top of the main window that stays until the user closes it. */
export function AlertStrip({ testId, icon: Icon, text, closeLabel, onClose }: AlertStripProps) {
  return (
    <div
      role="alert"
      data-testid={testId}
      className="flex shrink-0 items-start gap-[10px] border-b border-[#FF6A00] bg-[#2A1606] px-[24px] py-[10px] text-[12.5px] text-[#F8FAFC]"
    >
      <Icon size={16} className="mt-[1px] shrink-0 text-[#FF6A00]" aria-hidden="true" />
      <span data-testid={`${testId}-text`} className="min-w-0 flex-1 break-words">
        {text}
      </span>
      <CloseButton
        label={closeLabel}
        onClick={onClose}
        iconSize={14}
        className="shrink-0 rounded-[5px] border-0 bg-transparent p-[2px] text-[#94A3B8] hover:text-[#F8FAFC] cursor-pointer"
      />
    </div>
  );
}

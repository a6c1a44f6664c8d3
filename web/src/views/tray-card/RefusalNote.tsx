import { CloseButton } from '../../components/CloseButton';

interface RefusalNoteProps {
  text: string | null;
  onClose(): void;
}

/** The words of a refused change, as they came; a long path scrolls inside the note, not off the card. */
export function RefusalNote({ text, onClose }: RefusalNoteProps) {
  if (!text) return null;
  return (
    <div
      role="alert"
      data-testid="tray-refusal"
      className="flex shrink-0 items-start gap-[6px] rounded-[8px] border border-[#FF6A00] bg-[#2A1606] px-[10px] py-[6px]"
    >
      <p className="m-0 min-w-0 flex-1 max-h-[64px] overflow-y-auto break-words text-[11px] leading-[15px] text-[#F8FAFC]">
        {text}
      </p>
      <CloseButton
        label="Close message"
        onClick={onClose}
        iconSize={12}
        className="shrink-0 border-0 bg-transparent p-0 cursor-pointer text-[#94A3B8] hover:text-[#F8FAFC]"
      />
    </div>
  );
}

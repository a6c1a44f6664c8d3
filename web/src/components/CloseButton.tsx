import { X } from 'lucide-react';

interface CloseButtonProps {
  /** What the button does, for assistive technology: the cross alone says nothing. */
  label: string;
  onClick(): void;
  iconSize: number;
  className: string;
}

/** A button that shows only a cross: it closes, dismisses or removes what stands beside it. */
export function CloseButton({ label, onClick, iconSize, className }: CloseButtonProps) {
  return (
    <button type="button" aria-label={label} onClick={onClick} className={className}>
      <X size={iconSize} aria-hidden="true" />
    </button>
  );
}

import { SwitchTrack } from './SwitchTrack';

interface ToggleSwitchProps {
  checked: boolean;
  label: string;
  onToggle(): void;
  onColor?: 'cyan' | 'orange';
  large?: boolean;
  disabled?: boolean;
}

export function ToggleSwitch({ checked, label, onToggle, onColor, large, disabled = false }: ToggleSwitchProps) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={label}
      disabled={disabled}
      onClick={onToggle}
      className="shrink-0 rounded-full border-0 bg-transparent p-0 cursor-pointer"
    >
      <SwitchTrack on={checked} onColor={onColor} large={large} />
    </button>
  );
}

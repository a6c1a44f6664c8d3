interface ToggleSwitchProps {
  checked: boolean;
  label: string;
  onToggle(): void;
  /** Track colour while on: cyan for preferences and sources, orange for the shield and the gates. */
  onColor?: 'cyan' | 'orange';
  /** The Private Shield's larger track. */
  large?: boolean;
  disabled?: boolean;
}

const ON_COLOURS = { cyan: 'bg-[#22D3EE]', orange: 'bg-[#FF6A00]' };

export function ToggleSwitch({ checked, label, onToggle, onColor = 'cyan', large = false, disabled = false }: ToggleSwitchProps) {
  const track = large ? 'w-[44px] h-[24px]' : 'w-[40px] h-[20px]';
  const knob = large ? 'w-[20px] h-[20px]' : 'w-[16px] h-[16px]';
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={label}
      disabled={disabled}
      onClick={onToggle}
      className={`relative shrink-0 rounded-full border-0 p-0 cursor-pointer transition-colors ${track} ${
        checked ? ON_COLOURS[onColor] : 'bg-[#1E293B]'
      }`}
    >
      <span
        aria-hidden="true"
        className={`absolute left-[2px] top-[2px] rounded-full bg-[#FFFFFF] transition-transform ${knob} ${
          checked ? 'translate-x-[20px]' : 'translate-x-0'
        }`}
      />
    </button>
  );
}

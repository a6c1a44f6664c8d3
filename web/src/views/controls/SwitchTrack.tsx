interface SwitchTrackProps {
  on: boolean;
  /** Track colour while on: cyan for preferences and sources, orange for the shield and the gates. */
  onColor?: 'cyan' | 'orange';
  /** The Private Shield's larger track. */
  large?: boolean;
}

const ON_COLOURS = { cyan: 'bg-[#22D3EE]', orange: 'bg-[#FF6A00]' };

/**
 * The drawn part of every on/off switch: a track and a white knob 20 px further right when on.
 * The knob moves with `transform`, since the shell's engine has no `translate` property.
 */
export function SwitchTrack({ on, onColor = 'cyan', large = false }: SwitchTrackProps) {
  const track = large ? 'w-[44px] h-[24px]' : 'w-[40px] h-[20px]';
  const knob = large ? 'w-[20px] h-[20px]' : 'w-[16px] h-[16px]';
  return (
    <span
      aria-hidden="true"
      className={`relative block shrink-0 rounded-full transition-colors ${track} ${on ? ON_COLOURS[onColor] : 'bg-[#1E293B]'}`}
    >
      <span
        data-testid="switch-knob"
        className={`absolute left-[2px] top-[2px] rounded-full bg-[#FFFFFF] transition-transform ${knob} ${
          on ? '[transform:translateX(20px)]' : '[transform:none]'
        }`}
      />
    </span>
  );
}

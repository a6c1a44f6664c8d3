export type LogoMode = 'live' | 'paused' | 'shield';

interface TorluLogoProps {
  mode?: LogoMode;
  size?: number;
  showSubbrand?: boolean;
  className?: string;
}

interface LogoColours {
  light: string;
  mid: string;
  dark: string;
  bar: string;
  accent: string;
}

const PAUSED_COLOURS: LogoColours = { light: '#CBD5E1', mid: '#64748B', dark: '#1E293B', bar: '#64748B', accent: '#94A3B8' };
const ACTIVE_COLOURS: LogoColours = { light: '#F8FAFC', mid: '#334155', dark: '#1E293B', bar: '#FF6A00', accent: '#FF6A00' };

const MARK_POLYGONS: Array<[string, keyof LogoColours]> = [
  ['42,20 94,20 88,28 36,28', 'mid'],
  ['30,31 48,31 41,40 23,40', 'light'],
  ['52,31 93,31 86,40 45,40', 'light'],
  ['31,40 58,40 52,47 26,47', 'dark'],
  ['61,20 75,20 62,58 48,58', 'light'],
  ['68,40 80,40 80,58 62,58', 'mid'],
  ['54,68 64,68 64,99 54,109', 'light'],
  ['68,68 80,68 80,90 68,102', 'mid'],
  ['68,68 73,68 73,96 68,102', 'light'],
  ['54,111 64,101 64,108 54,118', 'dark'],
];

function TorluMark({ mode, size, colours }: { mode: LogoMode; size: number; colours: LogoColours }) {
  const shield = mode === 'shield';
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 128 128"
      fill="none"
      aria-hidden="true"
      focusable="false"
      style={{ flexShrink: 0 }}
      data-logo-mode={mode}
    >
      {shield && (
        <>
          <polygon points="64,10 112,26 107,78 64,114 21,78 16,26" fill="#0B111E" stroke="#334155" strokeWidth={3} />
          <polygon points="64,14 108,28 103,75 64,109 25,75 20,28" fill="none" stroke="#F8FAFC" strokeWidth={1.5} />
        </>
      )}
      <g transform={shield ? 'translate(20 18) scale(0.68)' : undefined}>
        {MARK_POLYGONS.map(([points, role]) => (
          <polygon key={points} points={points} fill={colours[role]} />
        ))}
        <rect x={20} y={60.5} width={76} height={4} fill={colours.bar} />
      </g>
      {mode === 'live' && <rect x={99} y={60.5} width={9} height={4} fill="#22D3EE" />}
      {shield && <polygon points="94,74 114,80 112,99 94,113 76,99 74,80" fill="#FF6A00" />}
    </svg>
  );
}

export function TorluLogo({ mode = 'live', size = 24, showSubbrand = false, className = '' }: TorluLogoProps) {
  const colours = mode === 'paused' ? PAUSED_COLOURS : ACTIVE_COLOURS;
  return (
    <div className={`flex items-center gap-[10px] select-none ${className}`}>
      <TorluMark mode={mode} size={size} colours={colours} />
      <div className="flex items-baseline gap-[8px]">
        <span className="text-[14px] font-bold tracking-[0.16em] leading-none text-[#F8FAFC]">TORLU</span>
        {showSubbrand && (
          <span className="text-[11px] font-medium text-[#94A3B8]">
            by <span style={{ color: colours.accent }}>Orvane</span>
          </span>
        )}
      </div>
    </div>
  );
}

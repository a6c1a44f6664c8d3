import type { CapturePrimitive } from '../../records/types';
import { act } from '../act';
import { ToggleSwitch } from '../controls/ToggleSwitch';

/** Screen captures are never taken, whatever the stored flag says. */
const BLOCKED_SOURCE = 'visual_fallback';

interface CaptureSourcesCardProps {
  primitives: CapturePrimitive[];
  onTogglePrimitive(id: string, enabled: boolean): Promise<void>;
}

export function CaptureSourcesCard({ primitives, onTogglePrimitive }: CaptureSourcesCardProps) {
  return (
    <section className="torlu-card flex flex-col gap-[12px] p-[20px]">
      <div>
        <h2 className="text-[15.5px] font-bold text-[#F8FAFC]">What TORLU Remembers</h2>
        <p className="mt-[2px] text-[12px] text-[#94A3B8]">Simple on/off switches. Screen captures stay permanently off.</p>
      </div>
      <ul className="flex flex-col gap-[8px]">
        {primitives.map((source) => {
          const blocked = source.id === BLOCKED_SOURCE;
          const on = source.enabled && !blocked;
          return (
            <li
              key={source.id}
              data-source={source.id}
              className="flex items-center gap-[12px] rounded-[8px] border border-[#1E293B] bg-[#02050B] px-[12px] py-[9px]"
            >
              <div className="min-w-0 flex-1">
                <div className="flex items-center gap-[6px]">
                  <span className="text-[13px] font-semibold text-[#F8FAFC]">{source.title}</span>
                  {on && <span data-testid="source-on" className="h-[6px] w-[6px] rounded-full bg-[#22D3EE]" />}
                </div>
                <p className="text-[11.5px] text-[#94A3B8]">{source.subtitle}</p>
              </div>
              {blocked ? (
                <span className="torlu-badge-slate font-mono-telemetry rounded-[6px] px-[8px] py-[2px] text-[11px]">Blocked</span>
              ) : (
                <ToggleSwitch
                  checked={on}
                  label={source.title}
                  onToggle={() => act(onTogglePrimitive(source.id, !on))}
                />
              )}
            </li>
          );
        })}
      </ul>
    </section>
  );
}

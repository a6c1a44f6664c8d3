import type { ReactNode } from 'react';

export function SectionHeading({ icon, children }: { icon?: ReactNode; children: ReactNode }) {
  return (
    <h2 className="font-mono-telemetry m-0 mb-[10px] flex items-center gap-[6px] text-[11px] font-normal uppercase tracking-[0.06em] text-[#94A3B8]">
      {icon}
      {children}
    </h2>
  );
}

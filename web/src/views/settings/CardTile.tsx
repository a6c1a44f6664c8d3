import type { ReactNode } from 'react';

/** The 36 px icon tile that heads each settings card. */
export function CardTile({ children }: { children: ReactNode }) {
  return (
    <div className="flex h-[36px] w-[36px] shrink-0 items-center justify-center rounded-[9px] bg-[#162033]">{children}</div>
  );
}

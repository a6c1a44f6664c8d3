import type { ReactNode } from 'react';

interface ViewPlaceholderProps {
  view: string;
  title: string;
  children?: ReactNode;
}

/** A plain stand-in that shows which view is active and what data it received. */
export function ViewPlaceholder({ view, title, children }: ViewPlaceholderProps) {
  return (
    <section data-view={view} aria-label={title} className="torlu-card mx-auto my-[24px] w-[min(960px,calc(100%-48px))] p-[24px]">
      <h1 className="text-[18px] font-semibold text-[#F8FAFC]">{title}</h1>
      <div className="mt-[12px] flex flex-col gap-[8px] text-[13px] text-[#94A3B8]">{children}</div>
    </section>
  );
}

export function PlaceholderButton({ label, onClick }: { label: string; onClick(): void }) {
  return (
    <button type="button" onClick={onClick} className="torlu-btn-ghost self-start px-[12px] py-[6px] text-[12px]">
      {label}
    </button>
  );
}

import { AppWindow, ExternalLink, Globe } from 'lucide-react';
import type { ChromeTab, WindowItem } from '../../records/types';
import { act } from '../act';
import { isOpenable } from './detailText';
import { SectionHeading } from './SectionHeading';

interface ListProps<T> {
  items: T[];
  onOpenUri(uri: string): Promise<void>;
}

export function AppsAndFiles({ items, onOpenUri }: ListProps<WindowItem>) {
  return (
    <section>
      <SectionHeading>Apps &amp; Files ({items.length})</SectionHeading>
      <div className="flex max-h-[190px] flex-col gap-[8px] overflow-y-auto">
        {items.map((item, index) => {
          const openable = isOpenable(item);
          return (
            <button
              key={`${index}-${item.pathOrProcess}`}
              type="button"
              data-testid="detail-item"
              disabled={!openable}
              onClick={() => act(onOpenUri(item.pathOrProcess))}
              className={`flex items-center gap-[10px] rounded-[8px] border border-[#1E293B] bg-[#162033] px-[12px] py-[9px] text-left ${
                openable ? 'cursor-pointer hover:border-[#334155]' : 'cursor-default'
              }`}
            >
              <AppWindow size={16} className="shrink-0 text-[#94A3B8]" aria-hidden="true" />
              <span className="flex min-w-0 flex-1 flex-col gap-[2px]">
                <span className="flex items-center justify-between gap-[8px]">
                  <span className="truncate text-[13px] font-medium text-[#F8FAFC]">{item.title}</span>
                  <span className="font-mono-telemetry shrink-0 text-[10.5px] text-[#64748B]">{item.app}</span>
                </span>
                <span className="font-mono-telemetry truncate text-[11px] text-[#64748B]">{item.pathOrProcess}</span>
              </span>
              {openable && <ExternalLink size={13} data-testid="open-icon" className="shrink-0 text-[#CBD5E1]" aria-hidden="true" />}
            </button>
          );
        })}
      </div>
    </section>
  );
}

export function BrowserTabs({ items, onOpenUri }: ListProps<ChromeTab>) {
  return (
    <section>
      <SectionHeading>Browser Tabs ({items.length})</SectionHeading>
      <div className="flex max-h-[250px] flex-col gap-[8px] overflow-y-auto">
        {items.length === 0 ? (
          <div className="rounded-[8px] bg-[#162033] px-[12px] py-[10px] text-[12px] text-[#64748B]">
            No browser tabs linked to this workspace.
          </div>
        ) : (
          items.map((tab, index) => (
            <button
              key={`${index}-${tab.url}`}
              type="button"
              data-testid="detail-tab"
              onClick={() => act(onOpenUri(tab.url))}
              className="flex cursor-pointer items-center gap-[10px] rounded-[8px] border border-[#1E293B] bg-[#162033] px-[12px] py-[9px] text-left hover:border-[#334155]"
            >
              <Globe size={15} className="shrink-0 text-[#CBD5E1]" aria-hidden="true" />
              <span className="flex min-w-0 flex-1 flex-col gap-[2px]">
                <span className="truncate text-[12.5px] font-medium text-[#F8FAFC]">{tab.title}</span>
                <span className="font-mono-telemetry truncate text-[11px] text-[#64748B]">{tab.domain}</span>
              </span>
              {tab.dirtyForm && (
                <span className="torlu-badge-high-stakes font-mono-telemetry shrink-0 rounded-[5px] px-[7px] py-[2px] text-[10px]">
                  Unsaved Draft
                </span>
              )}
              <ExternalLink size={13} className="shrink-0 text-[#64748B]" aria-hidden="true" />
            </button>
          ))
        )}
      </div>
    </section>
  );
}

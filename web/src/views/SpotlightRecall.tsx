import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { ArrowRight, Search } from 'lucide-react';
import type { WorkThread } from '../records/types';
import { SpotlightResult } from './spotlight/SpotlightResult';
import {
  buildSpotlightItems,
  filterSpotlightItems,
  firstActionIndex,
  highlightedIndex,
  type SpotlightItem,
} from './spotlight/spotlightItems';

export interface SpotlightRecallProps {
  open: boolean;
  threads: WorkThread[];
  collectorState: string;
  onClose(): void;
  onSelectThread(threadId: string): void;
  onOpenTimeline(): void;
  onOpenBrief(): void;
  onToggleShield(): void;
}

const FOCUS_DELAY_MS = 20;

export function SpotlightRecall(props: SpotlightRecallProps) {
  const { open, threads, collectorState, onClose, onSelectThread, onOpenTimeline, onOpenBrief, onToggleShield } = props;
  const [query, setQuery] = useState('');
  const [highlight, setHighlight] = useState(0);
  const input = useRef<HTMLInputElement>(null);

  const items = useMemo(
    () => buildSpotlightItems(threads, collectorState, { onOpenBrief, onOpenTimeline, onToggleShield }),
    [threads, collectorState, onOpenBrief, onOpenTimeline, onToggleShield],
  );
  const results = filterSpotlightItems(items, query);
  const current = highlightedIndex(highlight, results.length);

  useEffect(() => {
    if (!open) return;
    setQuery('');
    setHighlight(0);
    const timer = setTimeout(() => input.current?.focus(), FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, [open]);

  if (!open) return null;

  const choose = (item: SpotlightItem | undefined) => {
    if (!item) return;
    if (item.kind === 'thread') {
      if (item.threadId) onSelectThread(item.threadId);
    } else {
      item.run?.();
    }
    onClose();
  };

  const onKeyDown = (event: KeyboardEvent) => {
    switch (event.key) {
      case 'Escape':
        onClose();
        break;
      case 'ArrowDown':
        setHighlight(Math.min(results.length - 1, current + 1));
        break;
      case 'ArrowUp':
        setHighlight(Math.max(0, current - 1));
        break;
      case 'Tab': {
        const action = firstActionIndex(results);
        if (action >= 0) setHighlight(action);
        break;
      }
      case 'Enter':
        choose(results[current]);
        break;
      default:
        return;
    }
    event.preventDefault();
  };

  // In the 700 x 520 spotlight window the dialog may use the height below its top offset, and the
  // results list takes what the search row and the footer leave it, scrolling beyond that.
  return (
    <div
      data-testid="spotlight-backdrop"
      onClick={onClose}
      className="fixed inset-0 z-[60] bg-[#02050BCC] flex justify-center items-start px-[16px] pt-[76px] pb-[16px]"
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label="TORLU Spotlight Recall"
        data-view="spotlight"
        onClick={(event) => event.stopPropagation()}
        onKeyDown={onKeyDown}
        className="w-full max-w-[680px] max-h-full flex flex-col rounded-[12px] bg-[#0B111E] border border-[#1E293B] border-t-2 border-t-[#FF6A00] overflow-hidden"
      >
        <div className="torlu-field-row h-[52px] px-[16px] flex shrink-0 items-center gap-[12px] border-b border-[#1E293B]">
          <Search size={16} color="#FF6A00" aria-hidden="true" className="shrink-0" />
          <input
            ref={input}
            type="text"
            value={query}
            onChange={(event) => {
              setQuery(event.target.value);
              setHighlight(0);
            }}
            placeholder="Search recent work, open tabs, files, or quick actions..."
            aria-label="Search recent work, open tabs, files, or quick actions..."
            className="flex-1 min-w-0 bg-transparent border-0 outline-none text-[14px] text-[#F8FAFC] placeholder:text-[#64748B]"
          />
          <span className="font-mono-telemetry text-[10px] text-[#94A3B8] bg-[#162033] border border-[#1E293B] rounded-[6px] px-[6px] py-[2px]">
            Esc
          </span>
        </div>

        <div data-testid="spotlight-results" className="p-[8px] min-h-0 max-h-[410px] overflow-y-auto flex flex-col gap-[4px]">
          {results.length === 0 ? (
            <p className="m-0 py-[32px] text-center text-[12.5px] text-[#64748B] whitespace-pre-wrap">
              No matching items for “{query}”.
            </p>
          ) : (
            results.map((item, index) => (
              <SpotlightResult
                key={`${item.kind}-${index}-${item.id}`}
                item={item}
                highlighted={index === current}
                onHover={() => setHighlight(index)}
                onChoose={() => choose(item)}
              />
            ))
          )}
        </div>

        <div data-testid="spotlight-footer" className="h-[34px] shrink-0 px-[16px] flex items-center justify-between bg-[#02050B] border-t border-[#1E293B] font-mono-telemetry text-[10.5px] text-[#64748B]">
          <div className="flex items-center gap-[12px]">
            <span>↑↓ Move</span>
            <span>↵ Open</span>
            <span>Tab Actions</span>
          </div>
          <span className="flex items-center gap-[4px] text-[#94A3B8]">
            TORLU Search
            <ArrowRight size={12} aria-hidden="true" />
          </span>
        </div>
      </div>
    </div>
  );
}

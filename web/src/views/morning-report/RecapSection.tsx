import { ExternalLink, Play, Sparkles, Target } from 'lucide-react';
import type { RecapItem } from '../../records/types';
import { REOPENING_TEXT, useRestoreBusy } from '../restoreBusy';
import { MAX_RECAP_ROWS, shortLocationLabel } from './morningLabels';

interface RecapSectionProps {
  items: RecapItem[];
  showStart: boolean;
  starting: boolean;
  onStart(): void;
  onOpenUri(uri: string): void;
  onRestore(threadId: string): void;
}

function RecapRow({ item, onOpenUri, onRestore }: { item: RecapItem } & Pick<RecapSectionProps, 'onOpenUri' | 'onRestore'>) {
  const reopening = useRestoreBusy(item.threadId);
  return (
    <li data-testid="recap-row" className="flex items-start gap-[12px]">
      <span aria-hidden="true" className="mt-[7px] w-[6px] h-[6px] rounded-full bg-[#FF6A00] shrink-0" />
      <div className="flex-1 min-w-0 flex flex-col gap-[3px]">
        <p className="m-0 text-[13.5px] font-semibold text-[#F8FAFC]">
          {item.title} <span className="font-mono-telemetry text-[11px] font-normal text-[#64748B]">· {item.timeLabel}</span>
        </p>
        <p className="m-0 text-[12.5px] text-[#94A3B8]">{item.whereLeftOff}</p>
        {item.goalReminder !== '' && (
          <p data-testid="recap-goal" className="m-0 flex items-center gap-[6px] text-[12px] text-[#CBD5E1]">
            <Target size={12} color="#FF6A00" aria-hidden="true" className="shrink-0" />
            {item.goalReminder}
          </p>
        )}
      </div>
      <div className="flex items-center gap-[8px] shrink-0">
        {item.primaryUri !== '' && (
          <button
            type="button"
            title={item.primaryUri}
            onClick={() => onOpenUri(item.primaryUri)}
            className="torlu-btn-ghost flex items-center gap-[6px] px-[10px] py-[5px] text-[11.5px]"
          >
            <ExternalLink size={12} aria-hidden="true" className="shrink-0" />
            <span className="max-w-[140px] truncate">{shortLocationLabel(item.primaryUri)}</span>
          </button>
        )}
        <button
          type="button"
          disabled={reopening}
          aria-busy={reopening}
          onClick={() => onRestore(item.threadId)}
          className="torlu-cta-primary px-[14px] py-[6px] text-[12px]"
        >
          {reopening ? REOPENING_TEXT : 'Open'}
        </button>
      </div>
    </li>
  );
}

export function RecapSection({ items, showStart, starting, onStart, onOpenUri, onRestore }: RecapSectionProps) {
  return (
    <section aria-label="Where You Left Off" className="torlu-card-glass torlu-hero-rule p-[20px] flex flex-col gap-[16px]">
      <div className="flex items-center justify-between gap-[12px]">
        <h2 className="m-0 flex items-center gap-[8px] text-[15px] font-semibold text-[#F8FAFC]">
          <Sparkles size={16} color="#FF6A00" aria-hidden="true" />
          Where You Left Off
        </h2>
        {showStart && (
          <button
            type="button"
            disabled={starting}
            onClick={onStart}
            className="torlu-cta-primary flex items-center gap-[6px] px-[14px] py-[7px] text-[12.5px]"
          >
            <Play size={14} aria-hidden="true" />
            {starting ? 'Opening...' : 'Start My Morning'}
          </button>
        )}
      </div>
      <ul className="m-0 p-0 list-none flex flex-col gap-[14px]">
        {items.slice(0, MAX_RECAP_ROWS).map((item, index) => (
          <RecapRow key={`${index}-${item.threadId}`} item={item} onOpenUri={onOpenUri} onRestore={onRestore} />
        ))}
      </ul>
    </section>
  );
}

import { DatabaseZap } from 'lucide-react';
import type { DatabaseStatus } from '../records/types';

/**
 * Without the database every view looks empty ("watching quietly"), which reads as "nothing
 * recorded yet": this says what is wrong instead, until a refresh finds the database open.
 */
export function DatabaseBanner({ status }: { status: DatabaseStatus | null }) {
  if (!status || status.available) return null;
  return (
    <div
      role="alert"
      data-testid="database-banner"
      className="flex shrink-0 items-start gap-[10px] border-b border-[#FF6A00] bg-[#2A1606] px-[24px] py-[10px] text-[12.5px] text-[#F8FAFC]"
    >
      <DatabaseZap size={16} className="mt-[1px] shrink-0 text-[#FF6A00]" aria-hidden="true" />
      <div className="flex min-w-0 flex-col gap-[2px]">
        <span className="font-semibold">The database cannot be opened. Nothing is shown or recorded until it opens.</span>
        {status.reason !== '' && <span data-testid="database-reason" className="text-[#CBD5E1]">{status.reason}</span>}
        {status.path !== '' && (
          <span data-testid="database-path" className="font-mono-telemetry break-all text-[11px] text-[#94A3B8]">
            {status.path}
          </span>
        )}
      </div>
    </div>
  );
}

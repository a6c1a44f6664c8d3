import { FileCodeCorner, Globe, Monitor } from 'lucide-react';
import type { ReactNode } from 'react';
import type { TimelineSnapshot } from '../../records/types';
import { act } from '../act';
import { REOPENING_TEXT, useRestoreBusy } from '../restoreBusy';

interface GroupProps {
  caption: string;
  icon: ReactNode;
  lines: string[];
  empty: string;
  rowClass: string;
}

function Group({ caption, icon, lines, empty, rowClass }: GroupProps) {
  const rows = lines.length === 0 ? [empty] : lines;
  return (
    <div className="flex flex-col gap-[6px]">
      <span className="font-mono-telemetry flex items-center gap-[6px] text-[10.5px] uppercase text-[#64748B]">
        {icon}
        {caption}
      </span>
      {rows.map((line, index) => (
        <div key={`${index}-${line}`} title={line} className={`truncate rounded-[8px] border border-[#1E293B] px-[10px] py-[6px] ${rowClass}`}>
          {line}
        </div>
      ))}
    </div>
  );
}

interface SnapshotDetailsProps {
  snapshot: TimelineSnapshot;
  onRestoreMoment(threadId: string, snapshotId: string, uris: string[]): Promise<void>;
}

export function SnapshotDetails({ snapshot, onRestoreMoment }: SnapshotDetailsProps) {
  const reopening = useRestoreBusy(snapshot.snapshotId);
  return (
    <div className="grid grid-cols-1 gap-[16px] lg:grid-cols-2">
      <section data-testid="snapshot-open" className="torlu-card flex flex-col gap-[8px] p-[16px] text-[12px]">
        <h2 className="m-0 text-[14px] font-semibold text-[#F8FAFC]">Open at {snapshot.timeLabel}</h2>
        <Group
          caption="Desktop Windows"
          icon={<Monitor size={12} aria-hidden="true" />}
          lines={snapshot.windows}
          empty="No desktop windows recorded in this interval"
          rowClass="bg-[#162033] text-[#F8FAFC]"
        />
        <Group
          caption="Browser Tabs"
          icon={<Globe size={12} className="text-[#CBD5E1]" aria-hidden="true" />}
          lines={snapshot.chromeTabs}
          empty="No web tabs recorded in this interval"
          rowClass="font-mono-telemetry bg-[#162033] text-[11px] text-[#94A3B8]"
        />
        <Group
          caption="Edited Files"
          icon={<FileCodeCorner size={12} aria-hidden="true" />}
          lines={snapshot.modifiedFiles}
          empty="No file edits in this interval"
          rowClass="font-mono-telemetry bg-[#02050B] text-[11px] text-[#94A3B8]"
        />
      </section>
      <section data-testid="snapshot-changes" className="torlu-card flex flex-col justify-between p-[16px]">
        <div className="flex flex-col gap-[10px]">
          <h2 className="m-0 text-[14px] font-semibold text-[#F8FAFC]">What Changed Since {snapshot.prevTimeLabel}</h2>
          <ul className="m-0 flex list-none flex-col gap-[8px] p-0">
            {snapshot.deltas.map((delta, index) => (
              <li key={`${index}-${delta}`} className="flex items-start gap-[8px] text-[13px] text-[#94A3B8]">
                <span className="mt-[7px] h-[6px] w-[6px] shrink-0 rounded-full bg-[#FF6A00]" aria-hidden="true" />
                {delta}
              </li>
            ))}
          </ul>
        </div>
        <div className="mt-[16px] flex justify-end border-t border-[#1E293B] pb-[12px] pt-[16px]">
          <button
            type="button"
            disabled={reopening}
            aria-busy={reopening}
            onClick={() => act(onRestoreMoment(snapshot.threadId, snapshot.snapshotId, snapshot.uris ?? []))}
            className="torlu-cta-primary px-[14px] py-[8px] text-[12.5px]"
          >
            {reopening ? REOPENING_TEXT : 'Restore This Moment →'}
          </button>
        </div>
      </section>
    </div>
  );
}

import { FileText } from 'lucide-react';
import { act } from '../act';
import { ToggleSwitch } from '../controls/ToggleSwitch';
import { CardTile } from './CardTile';

interface MorningReportCardProps {
  enabled: boolean;
  onToggleMorningReport(enabled: boolean): Promise<void>;
}

export function MorningReportCard({ enabled, onToggleMorningReport }: MorningReportCardProps) {
  return (
    <section className="torlu-card flex items-center gap-[12px] p-[18px]">
      <CardTile>
        <FileText size={18} color="#FF6A00" aria-hidden="true" />
      </CardTile>
      <div className="min-w-0 flex-1">
        <h2 className="text-[15px] font-semibold text-[#F8FAFC]">Morning Report</h2>
        <p className="text-[12px] text-[#94A3B8]">Show a short bullet catch-up on your first launch each day.</p>
      </div>
      <ToggleSwitch
        checked={enabled}
        label="Morning Report"
        onToggle={() => act(onToggleMorningReport(!enabled))}
      />
    </section>
  );
}

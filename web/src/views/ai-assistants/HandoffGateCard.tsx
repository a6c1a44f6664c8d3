import { Send, ShieldCheck, Sparkles } from 'lucide-react';
import { useState } from 'react';
import type { GatePolicy } from '../../records/types';
import { act } from '../act';
import { ToggleSwitch } from '../controls/ToggleSwitch';

const GATES: { key: keyof GatePolicy; title: string; description: string }[] = [
  {
    key: 'requireApprovalExternal',
    title: 'Ask before sharing outside this PC',
    description: 'Require confirmation before any cloud assistant reads your active workspace',
  },
  {
    key: 'shareActiveThreadOnly',
    title: 'Share active workspace only',
    description: 'Keep earlier projects private unless you explicitly ask about them',
  },
  {
    key: 'autoRedactSecrets',
    title: 'Always hide passwords & keys',
    description: 'Automatically strip sensitive tokens before any handoff',
  },
];

const ALL_GATES_ON: GatePolicy = { requireApprovalExternal: true, shareActiveThreadOnly: true, autoRedactSecrets: true };

interface HandoffGateCardProps {
  policies: GatePolicy | null;
  onSetGate(key: keyof GatePolicy, value: boolean): Promise<void>;
  onSendBriefToOrvane(): Promise<void>;
}

export function HandoffGateCard({ policies, onSetGate, onSendBriefToOrvane }: HandoffGateCardProps) {
  const [sending, setSending] = useState(false);
  // The policies come with the user's choices on their way in place (the frame keeps them).
  const shown = (key: keyof GatePolicy) => (policies ?? ALL_GATES_ON)[key];

  function flip(key: keyof GatePolicy) {
    // Without a status there is no policy as the native side holds it to send back.
    if (!policies) return;
    act(onSetGate(key, !shown(key)));
  }

  async function sendBrief() {
    setSending(true);
    try {
      await onSendBriefToOrvane();
    } catch {
      // The frame reports nothing for a failed hand-off.
    } finally {
      setSending(false);
    }
  }

  return (
    <section className="torlu-card-glass torlu-hero-rule flex flex-col gap-[14px] p-[20px]">
      <div className="flex items-start gap-[12px]">
        <div className="min-w-0 flex-1">
          <h2 className="text-[16px] font-bold text-[#F8FAFC]">Handoff Approval Gate</h2>
          <p className="text-[12px] text-[#94A3B8]">Control exactly what connected assistants are allowed to read</p>
        </div>
        <Sparkles size={18} color="#FF6A00" aria-hidden="true" />
      </div>
      <ul className="flex flex-col gap-[8px]">
        {GATES.map((gate) => (
          <li key={gate.key} className="flex items-center gap-[12px] rounded-[8px] border border-[#1E293B] bg-[#02050B] px-[12px] py-[10px]">
            <div className="min-w-0 flex-1">
              <div className="text-[13px] font-semibold text-[#F8FAFC]">{gate.title}</div>
              <div className="text-[11.5px] text-[#94A3B8]">{gate.description}</div>
            </div>
            <ToggleSwitch onColor="orange" checked={shown(gate.key)} label={gate.title} onToggle={() => flip(gate.key)} />
          </li>
        ))}
      </ul>
      <span className="torlu-badge-cyan flex items-center gap-[6px] self-start rounded-[6px] px-[10px] py-[4px] text-[11.5px]">
        <ShieldCheck size={13} aria-hidden="true" />
        Local safety sandbox active · Zero automatic cloud uploads
      </span>
      <button
        type="button"
        disabled={sending}
        onClick={() => void sendBrief()}
        className="torlu-cta-primary flex w-full items-center justify-center gap-[8px] px-[14px] py-[11px] text-[13px]"
      >
        <Send size={15} aria-hidden="true" />
        {sending ? 'Preparing Handoff...' : "Send Today's Brief to Orvane →"}
      </button>
    </section>
  );
}

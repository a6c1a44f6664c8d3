import { Check, ChevronDown, ChevronUp, Copy, KeyRound } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { commandClient } from '../../client/pageClient';
import { CLIENT_CHOICES, clientLabel, keyIssueFailureText, personalKeyLabel } from './clientChoices';
import { useConfigText } from './useConfigText';

const COPIED_MS = 1800;

const MODES = [
  { id: 'local', label: 'This PC' },
  { id: 'remote', label: 'Remote Cloud' },
];

interface ConnectCardProps {
  cloudLinked: boolean;
  onShowToast(text: string): void;
}

export function ConnectCard({ cloudLinked, onShowToast }: ConnectCardProps) {
  const [client, setClient] = useState('claude');
  const [mode, setMode] = useState('local');
  const [personalToken, setPersonalToken] = useState('');
  const [issuing, setIssuing] = useState(false);
  const [showConfig, setShowConfig] = useState(false);
  const [copied, setCopied] = useState(false);
  const configText = useConfigText(client, mode, personalToken);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(
    () => () => {
      if (copiedTimer.current) clearTimeout(copiedTimer.current);
    },
    [],
  );

  async function issueKey() {
    setIssuing(true);
    try {
      const token = await commandClient.issuePersonalMcpToken(personalKeyLabel(client));
      setPersonalToken(token);
      setShowConfig(true);
      onShowToast('Personal Remote Cloud key generated');
    } catch (reason) {
      onShowToast(keyIssueFailureText(reason));
    } finally {
      setIssuing(false);
    }
  }

  async function copySetup() {
    try {
      if (!navigator.clipboard) throw new Error('no clipboard');
      await navigator.clipboard.writeText(configText);
    } catch {
      onShowToast('Unable to access clipboard');
      return;
    }
    setCopied(true);
    if (copiedTimer.current) clearTimeout(copiedTimer.current);
    copiedTimer.current = setTimeout(() => setCopied(false), COPIED_MS);
    onShowToast(`Copied setup for ${clientLabel(client)}`);
  }

  return (
    <section className="torlu-card flex flex-col gap-[14px] p-[18px]">
      <div className="flex items-start gap-[12px]">
        <div className="min-w-0 flex-1">
          <h2 className="text-[14.5px] font-semibold text-[#F8FAFC]">Connect Another AI App</h2>
          <p className="text-[12px] text-[#94A3B8]">Copy a ready-made connection block for your AI client</p>
        </div>
        <div className="flex shrink-0 gap-[2px] rounded-[8px] border border-[#1E293B] bg-[#02050B] p-[2px]">
          {MODES.map((choice) => (
            <button
              key={choice.id}
              type="button"
              aria-pressed={mode === choice.id}
              onClick={() => setMode(choice.id)}
              className={`rounded-[6px] border-0 px-[10px] py-[4px] text-[11.5px] cursor-pointer ${
                mode === choice.id ? 'bg-[#162033] font-medium text-[#F8FAFC]' : 'bg-transparent text-[#64748B]'
              }`}
            >
              {choice.label}
            </button>
          ))}
        </div>
      </div>
      <div className="flex flex-wrap items-center gap-[8px]">
        {CLIENT_CHOICES.map((choice) => (
          <button
            key={choice.id}
            type="button"
            aria-pressed={client === choice.id}
            onClick={() => setClient(choice.id)}
            className={`rounded-[8px] border px-[10px] py-[6px] text-[12px] cursor-pointer ${
              client === choice.id
                ? 'border-[#334155] bg-[#162033] text-[#F8FAFC]'
                : 'border-[#1E293B] bg-[#02050B] text-[#94A3B8] hover:text-[#F8FAFC]'
            }`}
          >
            {choice.label}
          </button>
        ))}
        <div className="ml-auto flex items-center gap-[8px]">
          {mode === 'remote' && cloudLinked && (
            <button
              type="button"
              disabled={issuing}
              onClick={() => void issueKey()}
              className="torlu-btn-ghost flex items-center gap-[6px] px-[10px] py-[6px] text-[12px] disabled:opacity-[0.65]"
            >
              <KeyRound size={14} color="#FF6A00" aria-hidden="true" />
              {issuing ? 'Generating...' : personalToken ? 'Rotate Key' : 'Generate Key'}
            </button>
          )}
          <button
            type="button"
            onClick={() => setShowConfig(!showConfig)}
            className="torlu-btn-ghost flex items-center gap-[6px] px-[10px] py-[6px] text-[12px]"
          >
            {showConfig ? <ChevronUp size={14} aria-hidden="true" /> : <ChevronDown size={14} aria-hidden="true" />}
            {showConfig ? 'Hide Details' : 'View Config'}
          </button>
          {/* Nothing to copy until a configuration text has arrived. */}
          <button
            type="button"
            disabled={!configText}
            onClick={() => void copySetup()}
            className="torlu-cta-primary flex items-center gap-[6px] px-[12px] py-[6px] text-[12px]"
          >
            {copied ? <Check size={14} aria-hidden="true" /> : <Copy size={14} aria-hidden="true" />}
            {copied ? 'Copied' : 'Copy Setup'}
          </button>
        </div>
      </div>
      {showConfig && (
        <pre
          data-testid="config-text"
          className="font-mono-telemetry overflow-x-auto rounded-[8px] border border-[#1E293B] bg-[#02050B] p-[12px] text-[11.5px] leading-relaxed text-[#94A3B8]"
        >
          {configText}
        </pre>
      )}
    </section>
  );
}

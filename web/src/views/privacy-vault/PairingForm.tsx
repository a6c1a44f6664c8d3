import { useState, type FormEvent } from 'react';
import { isCompletePairingCode, normalisePairingInput, pairingFailureText } from './pairingCode';

interface PairingFormProps {
  onCompletePairing(code: string): Promise<void>;
  onStatus(text: string): void;
}

export function PairingForm({ onCompletePairing, onStatus }: PairingFormProps) {
  const [code, setCode] = useState('');
  const [pairing, setPairing] = useState(false);
  const canSubmit = !pairing && isCompletePairingCode(code);

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (!canSubmit) return;
    setPairing(true);
    onStatus('');
    try {
      await onCompletePairing(code);
      setCode('');
      onStatus('This device is paired.');
    } catch (reason) {
      onStatus(pairingFailureText(reason));
    } finally {
      setPairing(false);
    }
  }

  return (
    <details className="rounded-[8px] border border-[#1E293B] bg-[#02050B] px-[12px] py-[9px]">
      <summary className="cursor-pointer text-[12.5px] text-[#CBD5E1]">Have a 6-character pairing code?</summary>
      <form onSubmit={submit} className="mt-[10px] flex items-end gap-[10px]">
        <label className="flex flex-col gap-[4px] text-[11.5px] text-[#94A3B8]">
          Pairing code
          <input
            type="text"
            name="pairing-code"
            value={code}
            maxLength={6}
            autoComplete="one-time-code"
            autoCapitalize="characters"
            spellCheck={false}
            onChange={(event) => setCode(normalisePairingInput(event.target.value))}
            className="font-mono-telemetry w-[112px] rounded-[8px] border border-[#1E293B] bg-[#0B111E] px-[10px] py-[7px] text-[13px] uppercase tracking-widest text-[#F8FAFC] outline-none focus:border-[#334155]"
          />
        </label>
        <button
          type="submit"
          disabled={!canSubmit}
          className="torlu-btn-ghost px-[12px] py-[7px] text-[12px] disabled:opacity-[0.5]"
        >
          {pairing ? 'Pairing…' : 'Pair this device'}
        </button>
      </form>
      <p className="mt-[8px] text-[11.5px] text-[#64748B]">Codes are single-use and expire after five minutes.</p>
    </details>
  );
}

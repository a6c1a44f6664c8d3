import { useState } from 'react';
import type { UserSettings } from '../../records/types';
import { act } from '../act';
import { SignInButtons } from '../controls/SignInButtons';
import { useSignInStart } from '../controls/useSignInStart';
import { signInFailureText } from './pairingCode';
import { PairingForm } from './PairingForm';

interface CloudPairingCardProps {
  settings: UserSettings | null;
  onStartLogin(provider: string): Promise<void>;
  onCompletePairing(code: string): Promise<void>;
  onLogout(): Promise<void>;
}

export function CloudPairingCard({ settings, onStartLogin, onCompletePairing, onLogout }: CloudPairingCardProps) {
  const [status, setStatus] = useState('');
  const signIn = useSignInStart(onStartLogin, (reason) => setStatus(signInFailureText(reason)));
  const linked = settings?.syncMode === 'pro_cloud';

  return (
    <section className="torlu-card flex flex-col gap-[14px] p-[20px]">
      <div>
        <h2 className="text-[15.5px] font-bold text-[#F8FAFC]">Cloud Pairing</h2>
        <p className="mt-[2px] text-[12px] text-[#94A3B8]">
          Link this device to your TORLU account. Local history stays on this PC.
        </p>
      </div>
      {linked ? (
        <button type="button" onClick={() => act(onLogout())} className="torlu-btn-ghost w-full px-[12px] py-[9px] text-[12.5px]">
          Switch to Local-Only (Keep Data)
        </button>
      ) : (
        <SignInButtons openingProvider={signIn.openingProvider} onStart={(provider) => void signIn.start(provider)} />
      )}
      <PairingForm onCompletePairing={onCompletePairing} onStatus={setStatus} />
      {status && (
        <p role="status" className="text-[12px] text-[#CBD5E1]">
          {status}
        </p>
      )}
    </section>
  );
}

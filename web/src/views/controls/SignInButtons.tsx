interface SignInButtonsProps {
  openingProvider: string | null;
  onStart(provider: string): void;
}

const PROVIDERS = [
  { id: 'google', label: 'Sign in with Google', style: 'torlu-cta-primary' },
  { id: 'github', label: 'Sign in with GitHub', style: 'torlu-btn-ghost' },
];

export function SignInButtons({ openingProvider, onStart }: SignInButtonsProps) {
  return (
    <div className="grid grid-cols-2 gap-[10px]">
      {PROVIDERS.map((provider) => (
        <button
          key={provider.id}
          type="button"
          disabled={openingProvider !== null}
          onClick={() => onStart(provider.id)}
          className={`${provider.style} px-[12px] py-[9px] text-[12.5px] disabled:opacity-[0.65]`}
        >
          {openingProvider === provider.id ? 'Opening Browser...' : provider.label}
        </button>
      ))}
    </div>
  );
}

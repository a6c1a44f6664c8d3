import { ArrowLeft, ArrowRight, Check, X } from 'lucide-react';
import { useState } from 'react';
import { TorluLogo } from '../TorluLogo';
import { TOUR_STEPS } from './tourSteps';

interface QuickTourProps {
  open: boolean;
  onComplete(): Promise<void>;
  onDismiss(): void;
}

const LAST_STEP = TOUR_STEPS.length - 1;

/** Stays mounted while closed so that a dismissed tour reopens at the same step. */
export function QuickTour({ open, onComplete, onDismiss }: QuickTourProps) {
  const [step, setStep] = useState(0);
  const [finishing, setFinishing] = useState(false);
  if (!open) return null;

  const finish = async () => {
    setFinishing(true);
    try {
      await onComplete();
      setStep(0);
    } catch {
      // The dialog is already closed; the step is kept for the next opening.
    } finally {
      setFinishing(false);
    }
  };

  const current = TOUR_STEPS[step];
  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center p-[16px] bg-[#02050B]/85 backdrop-blur-[8px]">
      <div
        role="dialog"
        aria-modal="true"
        aria-label="TORLU Quick Tour"
        className="torlu-card-glass torlu-hero-rule w-full max-w-[560px] p-[24px] flex flex-col gap-[20px]"
      >
        <div className="flex items-center justify-between">
          <TorluLogo mode="live" size={22} />
          <button
            type="button"
            aria-label="Close Quick Tour"
            onClick={onDismiss}
            className="flex items-center justify-center w-[28px] h-[28px] rounded-[7px] bg-transparent border-0 text-[#64748B] hover:text-[#F8FAFC] hover:bg-[#162033] cursor-pointer"
          >
            <X size={16} aria-hidden="true" />
          </button>
        </div>

        <div className="flex gap-[6px]" aria-hidden="true">
          {TOUR_STEPS.map((_, index) => (
            <div
              key={index}
              data-testid="tour-progress"
              data-done={index <= step}
              className={`h-[4px] flex-1 rounded-full ${index <= step ? 'bg-[#FF6A00]' : 'bg-[#1E293B]'}`}
            />
          ))}
        </div>

        <div>
          <span className="inline-flex items-center gap-[8px] px-[10px] py-[4px] rounded-[6px] bg-[#162033] border border-[#1E293B] font-mono-telemetry text-[11px] text-[#94A3B8]">
            <current.Icon size={20} color={current.iconColour} aria-hidden="true" />
            {current.badge}
          </span>
          <h2 className="mt-[14px] text-[21px] font-bold text-[#F8FAFC]">{current.title}</h2>
          <p className="mt-[8px] text-[13.5px] leading-relaxed text-[#94A3B8]">{current.body}</p>
          <div className="mt-[16px] px-[14px] py-[10px] rounded-[8px] bg-[#02050B] border border-[#1E293B] text-[12.5px] text-[#F8FAFC]">
            {current.highlight}
          </div>
        </div>

        <div className="flex items-center justify-between pt-[12px] border-t border-[#1E293B]">
          {step === 0 ? (
            <button
              type="button"
              onClick={finish}
              className="bg-transparent border-0 text-[12px] text-[#64748B] hover:text-[#F8FAFC] cursor-pointer"
            >
              Skip tour
            </button>
          ) : (
            <button
              type="button"
              onClick={() => setStep(step - 1)}
              className="torlu-btn-ghost flex items-center gap-[6px] px-[14px] py-[8px] text-[12.5px]"
            >
              <ArrowLeft size={14} aria-hidden="true" />
              Back
            </button>
          )}
          {step === LAST_STEP ? (
            <button
              type="button"
              onClick={finish}
              disabled={finishing}
              className="torlu-cta-primary flex items-center gap-[6px] px-[16px] py-[8px] text-[12.5px]"
            >
              <Check size={16} aria-hidden="true" />
              {finishing ? 'Starting...' : 'Start Using TORLU'}
            </button>
          ) : (
            <button
              type="button"
              onClick={() => setStep(step + 1)}
              className="torlu-cta-primary flex items-center gap-[6px] px-[16px] py-[8px] text-[12.5px]"
            >
              Next
              <ArrowRight size={14} aria-hidden="true" />
            </button>
          )}
        </div>
      </div>
    </div>
  );
}

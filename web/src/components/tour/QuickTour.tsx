import { ArrowLeft, ArrowRight, Check } from 'lucide-react';
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { TorluLogo } from '../TorluLogo';
import { trapTab } from './focusTrap';
import { TOUR_STEPS } from './tourSteps';
import { CloseButton } from '../CloseButton';

interface QuickTourProps {
  open: boolean;
  onComplete(): Promise<void>;
  onDismiss(): void;
}

const LAST_STEP = TOUR_STEPS.length - 1;

/**
 * Stays mounted while closed so that a dismissed tour reopens at the same step. While open it holds
 * the keyboard focus: it takes it on opening, Tab cycles through its own controls, and Escape skips
 * the tour. The frame makes the page behind it inert.
 */
export function QuickTour({ open, onComplete, onDismiss }: QuickTourProps) {
  const [step, setStep] = useState(0);
  const [finishing, setFinishing] = useState(false);
  const dialog = useRef<HTMLDivElement>(null);
  const primary = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    if (!open) return;
    const opener = document.activeElement;
    dialog.current?.focus();
    return () => {
      if (opener instanceof HTMLElement) opener.focus();
    };
  }, [open]);

  // A step change can replace the focused button (Next becomes Start, Back becomes Skip):
  // the focus then goes to the step's primary button instead of falling out of the dialog.
  useEffect(() => {
    const box = dialog.current;
    if (open && box && !box.contains(document.activeElement)) primary.current?.focus();
  }, [open, step]);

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

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      if (!finishing) void finish();
    } else if (event.key === 'Tab' && dialog.current && trapTab(dialog.current, event.shiftKey)) {
      event.preventDefault();
    }
  };

  const current = TOUR_STEPS[step];
  return (
    <div className="torlu-tour-overlay fixed inset-0 z-50 flex items-center justify-center p-[16px] bg-[#02050BD9] backdrop-blur-[8px]">
      <div
        role="dialog"
        aria-modal="true"
        aria-label="TORLU Quick Tour"
        ref={dialog}
        tabIndex={-1}
        onKeyDown={onKeyDown}
        className="outline-none torlu-card-glass torlu-hero-rule w-full max-w-[560px] p-[24px] flex flex-col gap-[20px]"
      >
        <div className="flex items-center justify-between">
          <TorluLogo mode="live" size={22} />
          <CloseButton
            label="Close Quick Tour"
            onClick={onDismiss}
            iconSize={16}
            className="flex items-center justify-center w-[28px] h-[28px] rounded-[7px] bg-transparent border-0 text-[#64748B] hover:text-[#F8FAFC] hover:bg-[#162033] cursor-pointer"
          />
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
              key="skip"
              type="button"
              onClick={finish}
              className="bg-transparent border-0 text-[12px] text-[#64748B] hover:text-[#F8FAFC] cursor-pointer"
            >
              Skip tour
            </button>
          ) : (
            <button
              key="back"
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
              key="start"
              ref={primary}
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
              key="next"
              ref={primary}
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

import { Minus, Square, X } from 'lucide-react';
import { commandClient } from '../../client/pageClient';

const ignore = () => {};

export function WindowButtons() {
  const base =
    'flex items-center justify-center w-[40px] h-full text-[#94A3B8] hover:text-[#F8FAFC] bg-transparent border-0 cursor-pointer torlu-focus-inset';
  return (
    <div className="flex h-[45px] -mr-[12px] -ml-[4px]">
      <button
        type="button"
        aria-label="Minimize"
        className={`${base} hover:bg-[#162033]`}
        onClick={() => commandClient.windowMinimize().catch(ignore)}
      >
        <Minus size={14} aria-hidden="true" />
      </button>
      <button
        type="button"
        aria-label="Maximize or Restore"
        className={`${base} hover:bg-[#162033]`}
        onClick={() => commandClient.windowToggleMaximize().catch(ignore)}
      >
        <Square size={12} aria-hidden="true" />
      </button>
      <button
        type="button"
        aria-label="Close"
        className={`${base} hover:bg-[#E11D48] hover:text-[#FFFFFF]`}
        onClick={() => commandClient.windowClose().catch(ignore)}
      >
        <X size={14} aria-hidden="true" />
      </button>
    </div>
  );
}

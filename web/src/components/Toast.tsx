import { RotateCcw } from 'lucide-react';
import type { Toast as ToastRecord } from '../frame/frameState';

interface ToastProps {
  toast: ToastRecord | null;
  onUndo(threadId: string): void;
}

export function Toast({ toast, onUndo }: ToastProps) {
  if (!toast) return null;
  const { undoThreadId } = toast;
  return (
    <div
      role="status"
      data-testid="toast"
      className="torlu-card-glass fixed bottom-[20px] right-[20px] z-50 flex items-center gap-[12px] px-[16px] py-[10px]"
    >
      <span className="w-[8px] h-[8px] rounded-full bg-[#22D3EE]" aria-hidden="true" />
      <span className="text-[12.5px] font-medium text-[#F8FAFC]">{toast.msg}</span>
      {undoThreadId !== undefined && (
        <button
          type="button"
          onClick={() => onUndo(undoThreadId)}
          className="flex items-center gap-[4px] px-[8px] py-[3px] rounded-[5px] bg-[#162033] border border-[#334155] text-[11.5px] font-semibold text-[#FF6A00] hover:text-[#F8FAFC] cursor-pointer"
        >
          <RotateCcw size={12} aria-hidden="true" />
          Undo
        </button>
      )}
    </div>
  );
}

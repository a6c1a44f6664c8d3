import { Plus } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import { CloseButton } from '../../components/CloseButton';

interface BlockListProps {
  title: string;
  placeholder: string;
  entries: string[];
  /** Resolves true when the field should be emptied. */
  onAdd(typed: string): Promise<boolean>;
  onRemove(entry: string): void;
}

export function BlockList({ title, placeholder, entries, onAdd, onRemove }: BlockListProps) {
  const [text, setText] = useState('');

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (await onAdd(text)) setText('');
  }

  return (
    <div className="flex flex-col gap-[8px]">
      <h3 className="text-[12.5px] font-semibold text-[#CBD5E1]">{title}</h3>
      <form onSubmit={submit} className="flex gap-[8px]">
        <input
          type="text"
          aria-label={title}
          value={text}
          placeholder={placeholder}
          onChange={(event) => setText(event.target.value)}
          className="min-w-0 flex-1 rounded-[8px] border border-[#1E293B] bg-[#02050B] px-[10px] py-[7px] text-[12.5px] text-[#F8FAFC] outline-none placeholder:text-[#64748B] focus:border-[#334155]"
        />
        <button type="submit" className="torlu-btn-ghost flex items-center gap-[6px] px-[12px] py-[7px] text-[12px]">
          <Plus size={14} aria-hidden="true" />
          Add
        </button>
      </form>
      {entries.length > 0 && (
        <ul className="flex flex-wrap gap-[6px]">
          {entries.map((entry) => (
            <li
              key={entry}
              className="torlu-badge-slate flex items-center gap-[6px] rounded-[6px] py-[3px] pl-[8px] pr-[4px] text-[11.5px]"
            >
              <span className="font-mono-telemetry">{entry}</span>
              <CloseButton
                label={`Remove ${entry}`}
                onClick={() => onRemove(entry)}
                iconSize={12}
                className="flex items-center border-0 bg-transparent p-[2px] text-[#94A3B8] cursor-pointer hover:text-[#F8FAFC]"
              />
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

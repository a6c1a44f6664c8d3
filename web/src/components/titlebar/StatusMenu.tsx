import { ChevronDown, Pause, Play, Shield, type LucideIcon } from 'lucide-react';
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { displayedState } from './displayedState';
import { menuKeyTarget } from './menuKeys';

interface StatusMenuProps {
  collectorState: string;
  isPaused: boolean;
  onPauseMinutes(minutes: number): Promise<void>;
  onChangeState(state: string): Promise<void>;
}

interface MenuItem {
  label: string;
  Icon: LucideIcon;
  iconColour: string;
  emphasis?: boolean;
  run(): Promise<void>;
}

const STATUS_TITLE = 'Watching everything automatically — click to Pause or enable Private Shield';

export function StatusMenu({ collectorState, isPaused, onPauseMinutes, onChangeState }: StatusMenuProps) {
  const [menuOpen, setMenuOpen] = useState(false);
  // Which item takes the focus when the menu opens: the first, or the last after ArrowUp.
  const [entry, setEntry] = useState<'first' | 'last'>('first');
  const container = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const shown = displayedState(collectorState, isPaused);

  useEffect(() => {
    const closeOutside = (event: MouseEvent) => {
      if (!container.current?.contains(event.target as Node)) setMenuOpen(false);
    };
    const closeOnEscape = (event: globalThis.KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      // The focus comes back to the button when it was in the menu that is closing.
      if (container.current?.contains(document.activeElement)) button.current?.focus();
      setMenuOpen(false);
    };
    document.addEventListener('mousedown', closeOutside);
    document.addEventListener('keydown', closeOnEscape);
    return () => {
      document.removeEventListener('mousedown', closeOutside);
      document.removeEventListener('keydown', closeOnEscape);
    };
  }, []);

  useEffect(() => {
    if (!menuOpen) return;
    const items = menuItems(menu.current);
    (entry === 'last' ? items[items.length - 1] : items[0])?.focus();
  }, [menuOpen, entry]);

  const openFromKey = (event: KeyboardEvent<HTMLButtonElement>) => {
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
    event.preventDefault();
    setEntry(event.key === 'ArrowUp' ? 'last' : 'first');
    setMenuOpen(true);
  };

  const moveInMenu = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === 'Tab') {
      setMenuOpen(false);
      return;
    }
    const items = menuItems(menu.current);
    const target = menuKeyTarget(event.key, items.indexOf(document.activeElement as HTMLElement), items.length);
    if (target === null) return;
    event.preventDefault();
    items[target]?.focus();
  };

  const before: MenuItem[] = [];
  if (shown.state !== 'live') {
    before.push({ label: 'Resume Watching', Icon: Play, iconColour: '#22D3EE', emphasis: true, run: () => onChangeState('live') });
  }
  before.push(
    { label: 'Pause for 1 hour', Icon: Pause, iconColour: '#94A3B8', run: () => onPauseMinutes(60) },
    { label: 'Pause until I resume', Icon: Pause, iconColour: '#64748B', run: () => onPauseMinutes(-1) },
  );
  const shieldItem: MenuItem =
    shown.state === 'shield'
      ? { label: 'Turn Off Private Shield', Icon: Shield, iconColour: '#FF6A00', run: () => onChangeState('live') }
      : { label: 'Enable Private Shield', Icon: Shield, iconColour: '#FF6A00', run: () => onChangeState('shield') };

  const choose = (item: MenuItem) => {
    setMenuOpen(false);
    // The frame reports how it went, a refusal included; the menu stays closed either way.
    item.run().catch(() => {});
  };

  const renderItem = (item: MenuItem) => (
    <button
      key={item.label}
      type="button"
      role="menuitem"
      tabIndex={-1}
      onClick={() => choose(item)}
      className={`flex w-full items-center gap-[8px] px-[10px] py-[8px] rounded-[7px] text-left text-[12px] text-[#F8FAFC] hover:bg-[#162033] cursor-pointer ${
        item.emphasis ? 'font-medium' : ''
      }`}
    >
      <item.Icon size={14} color={item.iconColour} aria-hidden="true" />
      {item.label}
    </button>
  );

  return (
    <div ref={container} className="relative">
      <button
        type="button"
        ref={button}
        title={STATUS_TITLE}
        aria-expanded={menuOpen}
        aria-haspopup="menu"
        onClick={() => {
          setEntry('first');
          setMenuOpen((open) => !open);
        }}
        onKeyDown={openFromKey}
        className="flex items-center gap-[6px] h-[28px] px-[10px] whitespace-nowrap rounded-[7px] bg-[#0B111E] border border-[#1E293B] hover:border-[#334155] text-[11.5px] font-medium text-[#F8FAFC] cursor-pointer"
      >
        <span className="w-[8px] h-[8px] rounded-full" style={{ background: shown.dot }} aria-hidden="true" />
        <span data-testid="status-label">{shown.label}</span>
        <ChevronDown size={12} color="#64748B" aria-hidden="true" />
      </button>
      {menuOpen && (
        <div
          ref={menu}
          role="menu"
          onKeyDown={moveInMenu}
          className="absolute right-0 top-[calc(100%+6px)] z-50 flex w-[208px] flex-col gap-[2px] p-[6px] rounded-[10px] bg-[#0B111E] border border-[#334155]"
        >
          {before.map(renderItem)}
          <div className="h-px my-[4px] bg-[#1E293B]" role="separator" />
          {renderItem(shieldItem)}
        </div>
      )}
    </div>
  );
}

function menuItems(menu: HTMLElement | null): HTMLElement[] {
  return menu ? Array.from(menu.querySelectorAll<HTMLElement>('[role="menuitem"]')) : [];
}

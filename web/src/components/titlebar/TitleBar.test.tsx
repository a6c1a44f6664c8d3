import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { TitleBar, type TitleBarProps } from './TitleBar';

afterEach(cleanup);

function renderBar(overrides: Partial<TitleBarProps> = {}) {
  const props: TitleBarProps = {
    activeTab: 'focus',
    onSelectTab: vi.fn(),
    briefCount: 0,
    collectorState: 'live',
    isPaused: false,
    showQuickTourPill: true,
    onPauseMinutes: vi.fn(async () => {}),
    onChangeState: vi.fn(async () => {}),
    onOpenTour: vi.fn(),
    ...overrides,
  };
  render(<TitleBar {...props} />);
  return props;
}

const openMenu = () => fireEvent.click(screen.getByTitle(/click to Pause or enable Private Shield/));
const menuItems = () => screen.queryAllByRole('menuitem').map((item) => item.textContent);

describe('status menu', () => {
  it.each([
    ['live', false, 'Live', ['Pause for 1 hour', 'Pause until I resume', 'Enable Private Shield']],
    ['shield', false, 'Shield', ['Resume Watching', 'Pause for 1 hour', 'Pause until I resume', 'Turn Off Private Shield']],
    ['shield', true, 'Paused', ['Resume Watching', 'Pause for 1 hour', 'Pause until I resume', 'Enable Private Shield']],
    ['paused', false, 'Paused', ['Resume Watching', 'Pause for 1 hour', 'Pause until I resume', 'Enable Private Shield']],
  ])('state %s (paused %s) shows %s and its entries', (collectorState, isPaused, label, items) => {
    renderBar({ collectorState, isPaused });
    expect(screen.getByTestId('status-label').textContent).toBe(label);
    openMenu();
    expect(menuItems()).toEqual(items);
  });

  it('closes before running the chosen action', () => {
    const props = renderBar();
    openMenu();
    fireEvent.click(screen.getByText('Pause for 1 hour'));
    expect(menuItems()).toEqual([]);
    expect(props.onPauseMinutes).toHaveBeenCalledWith(60);
    openMenu();
    fireEvent.click(screen.getByText('Enable Private Shield'));
    expect(props.onChangeState).toHaveBeenCalledWith('shield');
  });

  it('stays open on a press inside and closes on a press outside or Escape', () => {
    renderBar();
    openMenu();
    fireEvent.mouseDown(screen.getByRole('menu'));
    expect(menuItems()).toHaveLength(3);
    fireEvent.mouseDown(document.querySelector('header')!);
    expect(menuItems()).toHaveLength(0);
    openMenu();
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(menuItems()).toHaveLength(0);
  });

  it('stays quiet when the action fails', async () => {
    renderBar({ onChangeState: vi.fn(() => Promise.reject('Invalid collector state: x')) });
    openMenu();
    fireEvent.click(screen.getByText('Enable Private Shield'));
    await Promise.resolve();
    expect(menuItems()).toEqual([]);
  });
});

describe('tabs, badge, pill and gear', () => {
  it('shows the Briefing badge only above zero', () => {
    renderBar({ briefCount: 3 });
    expect(screen.getByTestId('brief-count').textContent).toBe('3');
    cleanup();
    renderBar({ briefCount: 0 });
    expect(screen.queryByTestId('brief-count')).toBeNull();
  });

  it('toggles between Settings and Focus with the gear', () => {
    const onSelectTab = vi.fn();
    renderBar({ activeTab: 'settings', onSelectTab });
    fireEvent.click(screen.getByTitle('Settings'));
    expect(onSelectTab).toHaveBeenLastCalledWith('focus');
    cleanup();
    renderBar({ activeTab: 'vault', onSelectTab });
    fireEvent.click(screen.getByTitle('Settings'));
    expect(onSelectTab).toHaveBeenLastCalledWith('settings');
  });

  it('hides the Quick Tour pill when told', () => {
    renderBar({ showQuickTourPill: false });
    expect(screen.queryByTitle('Interactive 4-step walkthrough')).toBeNull();
  });

  it('marks the header and its left cell as the drag region, and nothing else', () => {
    renderBar();
    const marked = [...document.querySelectorAll('[data-torlu-drag-region]')];
    expect(marked).toHaveLength(2);
    expect(marked[0].tagName).toBe('HEADER');
  });
});

import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { QuickTour } from './QuickTour';

afterEach(cleanup);

const title = () => screen.getByRole('heading').textContent;

describe('Quick Tour', () => {
  it('reopens at the step where it was closed', () => {
    const onDismiss = vi.fn();
    const { rerender } = render(<QuickTour open onComplete={async () => {}} onDismiss={onDismiss} />);
    fireEvent.click(screen.getByText('Next'));
    fireEvent.click(screen.getByText('Next'));
    expect(title()).toBe('A 30-second recap every morning');
    fireEvent.click(screen.getByLabelText('Close Quick Tour'));
    expect(onDismiss).toHaveBeenCalledTimes(1);
    rerender(<QuickTour open={false} onComplete={async () => {}} onDismiss={onDismiss} />);
    expect(screen.queryByRole('dialog')).toBeNull();
    rerender(<QuickTour open onComplete={async () => {}} onDismiss={onDismiss} />);
    expect(title()).toBe('A 30-second recap every morning');
    fireEvent.click(screen.getByText('Back'));
    expect(title()).toBe('Lost in the sauce? Just ask TORLU');
  });

  it('starts over after finishing, and keeps the step when completion fails', async () => {
    let finish: () => void = () => {};
    const onComplete = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
    render(<QuickTour open onComplete={onComplete} onDismiss={() => {}} />);
    for (let i = 0; i < 3; i++) fireEvent.click(screen.getByText('Next'));
    fireEvent.click(screen.getByText('Start Using TORLU'));
    const button = screen.getByText('Starting...').closest('button')!;
    expect(button.disabled).toBe(true);
    await act(async () => finish());
    expect(title()).toBe('TORLU watches everything automatically');
    expect(screen.getByText('Skip tour')).toBeTruthy();

    onComplete.mockImplementation(() => Promise.reject('database is locked'));
    fireEvent.click(screen.getByText('Next'));
    fireEvent.click(screen.getByText('Back'));
    await act(async () => fireEvent.click(screen.getByText('Skip tour')));
    expect(onComplete).toHaveBeenCalledTimes(2);
    expect(title()).toBe('TORLU watches everything automatically');
  });

  it('claims no encryption for the local database on the last step', () => {
    render(<QuickTour open onComplete={async () => {}} onDismiss={() => {}} />);
    for (let i = 0; i < 3; i++) fireEvent.click(screen.getByText('Next'));
    expect(title()).toBe('Private on this PC by default');
    const dialog = screen.getByRole('dialog').textContent ?? '';
    expect(dialog).toContain(
      'Everything stays on your computer with zero account required. Whenever you want to sync across devices or connect Orvane Cloud AI, sign in with Google or GitHub inside Settings.',
    );
    expect(dialog).not.toMatch(/encrypt/i);
    expect(dialog).toContain('Click Watching Everything in the top bar anytime to Pause or enable Private Shield.');
  });

  it('shows progress up to the current step', () => {
    render(<QuickTour open onComplete={async () => {}} onDismiss={() => {}} />);
    fireEvent.click(screen.getByText('Next'));
    const done = screen.getAllByTestId('tour-progress').map((bar) => bar.dataset.done);
    expect(done).toEqual(['true', 'true', 'false', 'false']);
  });
});

import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { DatabaseBanner } from './DatabaseBanner';

afterEach(cleanup);

describe('database banner', () => {
  it.each([
    ['not read yet', null],
    ['open', { available: true, reason: '', path: '/home/demo/.local/share/OrvaneTorlu/torlu.db' }],
  ])('shows nothing while the database is %s', (_name, status) => {
    render(<DatabaseBanner status={status} />);
    expect(screen.queryByTestId('database-banner')).toBeNull();
  });

  it('names the reason and the path while the database does not open', () => {
    render(<DatabaseBanner status={{ available: false, reason: 'unable to open database file', path: '/srv/ro/torlu.db' }} />);
    expect(screen.getByRole('alert').textContent).toContain('The database cannot be opened');
    expect(screen.getByTestId('database-reason').textContent).toBe('unable to open database file');
    expect(screen.getByTestId('database-path').textContent).toBe('/srv/ro/torlu.db');
  });
});

import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ThreadDetail, WorkThread } from '../records/types';
import { RestoreBusy } from './restoreBusy';
import { WorkspaceDetailView, type WorkspaceDetailViewProps } from './WorkspaceDetailView';

afterEach(cleanup);

const NOW = Math.floor(Date.now() / 1000);

function detail(overrides: Partial<ThreadDetail> = {}, thread: Partial<WorkThread> = {}): ThreadDetail {
  return {
    thread: {
      threadId: 'thr_1',
      title: 'Quarterly report',
      summary: 'Writing the summary section.',
      stakesBadge: 'High Priority',
      isHighStakes: true,
      updatedAt: NOW - 300,
      ...thread,
    } as WorkThread,
    verifiedPill: 'Filtered & saved locally',
    windowsAndFiles: [
      { app: 'Word', title: 'report.docx', pathOrProcess: 'C:\\docs\\report.docx', kind: 'filesystem' },
      { app: 'Terminal', title: 'PowerShell', pathOrProcess: 'pwsh.exe', kind: 'accessibility' },
    ],
    chromeTabs: [
      { title: 'Form', domain: 'forms.example.com', url: 'https://forms.example.com/1', dirtyForm: true },
      { title: 'Notes', domain: 'notes.example.com', url: 'https://notes.example.com/2', dirtyForm: false },
    ],
    windowLayout: [{ id: 'w1', app: 'Word', xPct: 64, yPct: 8, wPct: 32, hPct: 48, active: true }],
    lastClipboardSnippet: 'line one\nline  two\nline three',
    ...overrides,
  };
}

function renderDetail(record: ThreadDetail | null, extra: Partial<WorkspaceDetailViewProps> = {}, resumingId: string | null = null) {
  const props: WorkspaceDetailViewProps = {
    detail: record,
    onBack: vi.fn(),
    onResumeWindows: vi.fn(async () => {}),
    onOpenUri: vi.fn(async () => {}),
    onHandOffToOrvane: vi.fn(async () => {}),
    statusMessage: null,
    ...extra,
  };
  render(
    <RestoreBusy.Provider value={resumingId}>
      <WorkspaceDetailView {...props} />
    </RestoreBusy.Provider>,
  );
  return props;
}

describe('WorkspaceDetailView', () => {
  it('shows the loading state without a record', () => {
    const props = renderDetail(null);
    expect(screen.getByText('Loading workspace details...')).toBeTruthy();
    fireEvent.click(screen.getByText('Back to Focus'));
    expect(props.onBack).toHaveBeenCalled();
  });

  it('shows the header, counts, sketch and snippet of a record', () => {
    renderDetail(detail());
    expect(screen.getByTestId('detail-badge').className).toContain('torlu-badge-high-stakes');
    expect(screen.getByTestId('detail-age').textContent).toBe('Updated 5m ago · 4 items');
    expect(screen.getByText('Apps & Files (2)')).toBeTruthy();
    expect(screen.getByText('Browser Tabs (2)')).toBeTruthy();
    expect(screen.getByText('Reopen Workspace (4) →')).toBeTruthy();
    expect(screen.getByText('Filtered & saved locally')).toBeTruthy();
    const box = screen.getByTestId('layout-box') as HTMLElement;
    expect([box.style.left, box.style.top, box.style.width, box.style.height]).toEqual(['64%', '8%', '32%', '48%']);
    expect(screen.getByTestId('clipboard-snippet').textContent).toBe('line one\nline  two\nline three');
    expect(screen.getByTestId('clipboard-snippet').className).toContain('whitespace-pre-wrap');
  });

  it('opens drive and POSIX paths, items and tabs, and leaves process names disabled', () => {
    const props = renderDetail(
      detail({
        windowsAndFiles: [
          ...detail().windowsAndFiles,
          { app: 'Writer', title: 'notes.odt', pathOrProcess: '/home/demo/Documents/notes.odt', kind: 'filesystem' },
        ],
      }),
    );
    const [file, process, posixFile] = screen.getAllByTestId('detail-item') as HTMLButtonElement[];
    expect(process.disabled).toBe(true);
    expect(process.querySelector('[data-testid="open-icon"]')).toBeNull();
    expect(file.querySelector('[data-testid="open-icon"]')).not.toBeNull();
    expect(posixFile.disabled).toBe(false);
    expect(posixFile.querySelector('[data-testid="open-icon"]')).not.toBeNull();
    fireEvent.click(file);
    fireEvent.click(process);
    fireEvent.click(posixFile);
    const [draft, plain] = screen.getAllByTestId('detail-tab');
    expect(draft.textContent).toContain('Unsaved Draft');
    expect(plain.textContent).not.toContain('Unsaved Draft');
    fireEvent.click(plain);
    expect(vi.mocked(props.onOpenUri).mock.calls).toEqual([
      ['C:\\docs\\report.docx'],
      ['/home/demo/Documents/notes.odt'],
      ['https://notes.example.com/2'],
    ]);
  });

  it('shows why a thread could not be read, with the way back, instead of loading for ever', () => {
    const props = renderDetail(null, { failure: 'This workspace is no longer there.' });
    expect(screen.queryByText('Loading workspace details...')).toBeNull();
    expect(screen.getByRole('alert').textContent).toContain('This workspace is no longer there.');
    const backs = screen.getAllByRole('button', { name: /Back to Focus/ });
    expect(backs).toHaveLength(2);
    backs.forEach((back) => fireEvent.click(back));
    expect(props.onBack).toHaveBeenCalledTimes(2);
  });

  it('shows the reopen as busy while this thread is being restored', () => {
    renderDetail(detail(), {}, 'thr_1');
    const busy = screen.getByRole('button', { name: 'Reopening...' }) as HTMLButtonElement;
    expect(busy.disabled).toBe(true);
    cleanup();
    renderDetail(detail(), {}, 'thr_other');
    expect((screen.getByRole('button', { name: 'Reopen Workspace (4) →' }) as HTMLButtonElement).disabled).toBe(false);
  });

  it('reopens and hands off by thread id', () => {
    const props = renderDetail(detail());
    fireEvent.click(screen.getByText('Reopen Workspace (4) →'));
    fireEvent.click(screen.getByText('Send to Orvane'));
    expect(props.onResumeWindows).toHaveBeenCalledWith('thr_1');
    expect(props.onHandOffToOrvane).toHaveBeenCalledWith('thr_1');
  });

  it('handles a record with one tab and no apps, and a neutral badge', () => {
    renderDetail(
      detail(
        { windowsAndFiles: [], chromeTabs: [detail().chromeTabs[1]], windowLayout: [] },
        { isHighStakes: false, stakesBadge: 'High Priority', updatedAt: NOW - 90 },
      ),
    );
    expect(screen.getByText('Apps & Files (0)')).toBeTruthy();
    expect(screen.queryAllByTestId('detail-item')).toHaveLength(0);
    expect(screen.getByTestId('detail-age').textContent).toBe('Updated 1m ago · 1 item');
    expect(screen.getByText('Reopen Workspace (1) →')).toBeTruthy();
    expect(screen.getByTestId('detail-badge').className).toContain('torlu-badge-slate');
    expect(screen.queryAllByTestId('layout-box')).toHaveLength(0);
  });

  it('says when no tabs are linked', () => {
    renderDetail(detail({ chromeTabs: [] }));
    expect(screen.getByText('Browser Tabs (0)')).toBeTruthy();
    expect(screen.getByText('No browser tabs linked to this workspace.')).toBeTruthy();
  });
});

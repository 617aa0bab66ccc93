import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { CodingRunView as RunView } from '../api';
import { FakeBridgeClient } from '../fakeBridge';
import { OverlayProvider } from '../kit';
import { CodingRunView } from './CodingRunView';
import { RunLogDrawer } from './RunLogDrawer';
import { DRAWER_LIST_INTERVAL_MS, LIST_INTERVAL_MS } from './runs';

afterEach(() => vi.useRealTimers());

const wrap = (ui: React.ReactNode) => render(<OverlayProvider>{ui}</OverlayProvider>);

describe('coding-run list refresh', () => {
  it.each([
    ['the view', LIST_INTERVAL_MS],
    ['the open drawer', DRAWER_LIST_INTERVAL_MS],
  ])(
    '%s asks for the list every %i ms and keeps the last good list on a failure',
    async (where, ms) => {
      vi.useFakeTimers();
      const client = new FakeBridgeClient();
      const list = vi.spyOn(client, 'listCodingRuns');
      if (where === 'the view') wrap(<CodingRunView client={client} />);
      else
        wrap(
          <RunLogDrawer
            client={client}
            runId="run-demo"
            onSelectRun={() => {}}
            onClose={() => {}}
          />,
        );
      // The first answer is a promise like any other: wait for it, not for one tick.
      await act(async () => {
        await list.mock.results[0]?.value;
      });
      expect(list).toHaveBeenCalledTimes(1);
      list.mockRejectedValueOnce(new Error('coding run list: 502'));
      await act(async () => vi.advanceTimersByTime(ms - 1));
      expect(list).toHaveBeenCalledTimes(1);
      await act(async () => vi.advanceTimersByTime(1));
      expect(list).toHaveBeenCalledTimes(2);
      expect(screen.getByRole('alert')).toHaveTextContent('coding run list: 502');
      expect(screen.getAllByText(/run-implementing/).length).toBeGreaterThan(0);
    },
  );
});

describe('coding-run view', () => {
  it('shows a blocked hand-off with its reasons', async () => {
    const client = new FakeBridgeClient();
    const blocked: RunView = {
      projectId: 'proj-demo',
      phase: 'draft',
      status: 'blocked',
      package: { schemaVersion: '1', packageId: 'p', projectId: 'proj-demo' },
      readiness: {
        ready: false,
        blocking: ['no writable target system', 'spec has open questions'],
      },
    };
    vi.spyOn(client, 'createCodingRun').mockResolvedValue(blocked);
    wrap(<CodingRunView client={client} startProjectId="proj-demo" />);
    const box = await screen.findByText(/The coding run is blocked/);
    const alert = box.closest('[role="alert"]') as HTMLElement;
    expect(
      within(alert)
        .getAllByRole('listitem')
        .map((li) => li.textContent),
    ).toEqual(['no writable target system', 'spec has open questions']);
  });

  it('a failed bulk delete names the runs that failed and keeps them listed', async () => {
    const client = new FakeBridgeClient();
    vi.spyOn(client, 'bulkDeleteCodingRuns').mockResolvedValue({
      deleted: ['run-done'],
      failed: [{ runId: 'run-approval', error: 'run is locked' }],
    });
    wrap(<CodingRunView client={client} />);
    for (const id of ['run-approval', 'run-done'])
      fireEvent.click(await screen.findByRole('checkbox', { name: `Select ${id}` }));
    fireEvent.click(screen.getByRole('button', { name: 'Delete selected (2)' }));
    fireEvent.click(
      within(screen.getByRole('alertdialog')).getByRole('button', { name: 'Delete' }),
    );
    await screen.findByText('Not deleted: run-approval (run is locked)');
    const runs = within(screen.getByRole('list', { name: 'Coding runs' }));
    expect(runs.queryByText('run-done')).toBeNull();
    expect(runs.getByText('run-approval')).toBeInTheDocument();
    expect(screen.getByRole('checkbox', { name: 'Select run-approval' })).toBeChecked();
  });

  it('follows a run through approval to its end', async () => {
    const client = new FakeBridgeClient();
    const approve = vi.spyOn(client, 'approveCodingRun');
    wrap(<CodingRunView client={client} startProjectId="proj-demo" />);
    await screen.findByText('approval.requested');
    expect(await screen.findByText('writing ZDEMO_CLS…')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Approve' }));
    await waitFor(() => expect(screen.getByText(/this run has ended/)).toBeInTheDocument());
    expect(approve).toHaveBeenCalledWith(
      'run-demo',
      expect.objectContaining({ requestId: 'run-demo/plan', approve: true }),
    );
    expect(screen.queryByRole('button', { name: 'Approve' })).toBeNull();
  });
});

import { act, render, renderHook, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { UpdatesCard } from './UpdatesCard';
import {
  demoTransport,
  isDemoUpdate,
  nextAutoCheckDelay,
  updateRequestHeaders,
  useUpdater,
  type UpdaterTransport,
} from './useUpdater';

function Host({ transport }: { transport: UpdaterTransport | null }) {
  const u = useUpdater({ transport });
  return u ? <UpdatesCard updater={u} /> : <p>no updater</p>;
}

describe('updater', () => {
  it.each([
    ['?demo=1&update=1', true],
    ['?update=1&demo', true],
    ['?demo=1', false],
    ['?update=1', false],
  ])('isDemoUpdate(%s) = %s', (q, want) => {
    expect(isDemoUpdate(q)).toBe(want);
  });

  it('sends the token only as a bearer header', () => {
    expect(updateRequestHeaders('')).toEqual({ Accept: 'application/octet-stream' });
    expect(updateRequestHeaders('t0k')).toEqual({
      Accept: 'application/octet-stream',
      Authorization: 'Bearer t0k',
    });
  });

  it('without a transport there is no handle', () => {
    render(<Host transport={null} />);
    expect(screen.getByText('no updater')).toBeInTheDocument();
  });

  it('checks, installs with progress, and keeps the token out of the page', async () => {
    const t = demoTransport();
    const relaunch = vi.spyOn(t, 'relaunch');
    const check = vi.spyOn(t, 'check');
    const user = userEvent.setup();
    render(<Host transport={t} />);
    expect(
      await screen.findByRole('checkbox', { name: 'Check for updates automatically' }),
    ).toBeChecked();
    // The check at open.
    expect(await screen.findByText('Version 0.0.0-demo is available.')).toBeInTheDocument();
    expect(check).toHaveBeenCalledWith('');

    await user.type(screen.getByLabelText(/Private-channel token/), 'priv-token');
    await user.click(screen.getByRole('button', { name: 'Save token' }));
    expect(await screen.findByLabelText(/Private-channel token \(saved/)).toHaveValue('');
    expect(document.body.textContent).not.toContain('priv-token');

    await user.click(screen.getByRole('button', { name: 'Check for updates' }));
    expect(await screen.findByText('Version 0.0.0-demo is available.')).toBeInTheDocument();
    expect(check).toHaveBeenCalledWith('priv-token');
    expect(screen.getByText('Demo update for preview/E2E.')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Install and restart' }));
    await waitFor(() => expect(relaunch).toHaveBeenCalled());
    expect(screen.getByText(/Version 0.0.0-demo is installed/)).toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Remove token' }));
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Remove token' })).toBeNull());
    await expect(t.getToken()).resolves.toBe('');
  });

  it('a failed check says why', async () => {
    const t = demoTransport();
    vi.spyOn(t, 'check').mockRejectedValue(new Error('manifest: 404'));
    render(<Host transport={t} />);
    // The live region is there before any outcome, so the outcome is announced.
    const region = screen.getByRole('status');
    expect(region).toHaveTextContent('');
    await userEvent.setup().click(await screen.findByRole('button', { name: 'Check for updates' }));
    expect(await screen.findByText('Update check failed: manifest: 404')).toBeInTheDocument();
    expect(region).toHaveTextContent('Update check failed: manifest: 404');
  });
});

describe('automatic update checks', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  const HOUR = 60 * 60 * 1000;

  it.each([
    [0, 6 * HOUR],
    [1, 60_000],
    [2, 120_000],
    [3, 240_000],
    [4, 300_000],
    [12, 300_000],
  ])('after %i failures in a row the next check waits %i ms', (failures, ms) => {
    expect(nextAutoCheckDelay(failures)).toBe(ms);
  });

  function transport(enabled: boolean, results: boolean[]) {
    const t = demoTransport();
    t.getEnabled = async () => enabled;
    const check = vi.fn(async () => {
      if (results.shift() === false) throw new Error('offline');
      return null;
    });
    t.check = check;
    return { t, check };
  }
  const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

  it('checks at open, backs off after failures and waits 6 hours after a success', async () => {
    vi.useFakeTimers();
    const { t, check } = transport(true, [false, false, false, true]);
    const { result } = renderHook(() => useUpdater({ transport: t }));
    await advance(0);
    expect(check).toHaveBeenCalledTimes(1);
    expect(result.current?.status).toEqual({ kind: 'error', message: 'offline', phase: 'check' });
    await advance(59_999);
    expect(check).toHaveBeenCalledTimes(1);
    await advance(1);
    expect(check).toHaveBeenCalledTimes(2);
    await advance(120_000);
    expect(check).toHaveBeenCalledTimes(3);
    await advance(240_000);
    expect(check).toHaveBeenCalledTimes(4);
    expect(result.current?.status).toEqual({ kind: 'current' });
    await advance(6 * HOUR - 1);
    expect(check).toHaveBeenCalledTimes(4);
    await advance(1);
    expect(check).toHaveBeenCalledTimes(5);
  });

  it('never checks on its own while switched off, and stops when switched off', async () => {
    vi.useFakeTimers();
    const off = transport(false, []);
    const a = renderHook(() => useUpdater({ transport: off.t }));
    await advance(7 * HOUR);
    expect(off.check).not.toHaveBeenCalled();
    a.unmount();

    const on = transport(true, [false]);
    const b = renderHook(() => useUpdater({ transport: on.t }));
    await advance(0);
    expect(on.check).toHaveBeenCalledTimes(1);
    act(() => b.result.current!.setEnabled(false));
    await advance(7 * HOUR);
    expect(on.check).toHaveBeenCalledTimes(1);
  });
});

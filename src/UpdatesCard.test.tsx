import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { UpdatesCard } from './UpdatesCard';
import {
  demoTransport,
  isDemoUpdate,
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
    await userEvent.setup().click(await screen.findByRole('button', { name: 'Check for updates' }));
    expect(await screen.findByText('Update check failed: manifest: 404')).toBeInTheDocument();
  });
});

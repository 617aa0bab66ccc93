import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { FakeBridgeClient } from '../fakeBridge';
import { LoginLogDownloadButton } from './LoginLogDownloadButton';

describe('LoginLogDownloadButton', () => {
  it('downloads the tail as <system>-login.log, busy while it fetches', async () => {
    const blobs: Blob[] = [];
    URL.createObjectURL = vi.fn((b: Blob) => {
      blobs.push(b);
      return 'blob:log';
    });
    URL.revokeObjectURL = vi.fn();
    const names: string[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (
      this: HTMLAnchorElement,
    ) {
      names.push(this.download);
    });
    let release: () => void = () => {};
    const client = new FakeBridgeClient();
    const real = client.getLoginLog.bind(client);
    vi.spyOn(client, 'getLoginLog').mockImplementation(
      () => new Promise((r) => (release = () => r(real()))),
    );
    render(<LoginLogDownloadButton client={client} systemId="sys-dr" />);
    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: 'Download login log' }));
    expect(screen.getByRole('button', { name: 'Preparing…' })).toBeDisabled();
    release();
    await waitFor(() => expect(names).toEqual(['sys-dr-login.log']));
    expect(await blobs[0]!.text()).toContain('=== attempt demo BEGIN ===');
    expect(await screen.findByRole('button', { name: 'Download login log' })).toBeEnabled();
  });

  it.each([
    [new Error('login-log: 500'), 'login-log: 500'],
    [new Error(''), 'download failed'],
  ])('shows the failure below itself (%s)', async (err, text) => {
    const client = { getLoginLog: vi.fn().mockRejectedValue(err) };
    render(<LoginLogDownloadButton client={client} label="Get log" />);
    await userEvent.setup().click(screen.getByRole('button', { name: 'Get log' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(text);
  });
});

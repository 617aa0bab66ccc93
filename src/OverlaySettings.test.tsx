import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { OverlaySettings } from './OverlaySettings';

type Invoke = (cmd: string, args?: Record<string, unknown>) => Promise<unknown>;

function installNative(invoke: Invoke) {
  const spy = vi.fn(invoke);
  window.__TOVI_NATIVE__ = { invoke: spy, listen: async () => () => {} };
  return spy;
}

afterEach(() => {
  delete window.__TOVI_NATIVE__;
});

describe('OverlaySettings', () => {
  it('renders nothing and calls nothing outside the desktop shell', () => {
    const { container } = render(<OverlaySettings />);
    expect(container).toBeEmptyDOMElement();
  });

  it('shows the shell flag, switches it, and reverts a refused change', async () => {
    let refuse = false;
    const invoke = installNative(async (cmd) => {
      if (cmd === 'get_overlay_enabled') return false;
      if (refuse) throw 'keychain locked';
      return null;
    });
    const err = vi.spyOn(console, 'error').mockImplementation(() => {});
    render(<OverlaySettings />);
    const box = await screen.findByTestId('overlay-enabled');
    expect(box).not.toBeChecked();
    expect(screen.getByRole('region', { name: 'Screenshot overlay' })).toBeInTheDocument();
    const user = userEvent.setup();
    await user.click(box);
    expect(box).toBeChecked();
    expect(invoke).toHaveBeenLastCalledWith('set_overlay_enabled', { enabled: true });
    refuse = true;
    await user.click(box);
    await waitFor(() => expect(box).toBeChecked());
    expect(err).toHaveBeenCalledWith('set_overlay_enabled failed', expect.any(Error));
  });

  it('a failed first read shows the switch on', async () => {
    installNative(async () => {
      throw 'no state';
    });
    render(<OverlaySettings />);
    expect(await screen.findByTestId('overlay-enabled')).toBeChecked();
  });

  it('an answer after unmount changes nothing', async () => {
    let answer: (v: boolean) => void = () => {};
    installNative(() => new Promise((r) => (answer = r as (v: boolean) => void)));
    const { unmount } = render(<OverlaySettings />);
    unmount();
    await act(async () => answer(true));
    expect(screen.queryByTestId('overlay-enabled')).toBeNull();
  });
});

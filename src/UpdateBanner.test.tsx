import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { UpdateBanner } from './UpdateBanner';
import {
  UPDATE_PROGRESS_EVENT,
  progressFraction,
  readNativeUpdate,
  useUpdater,
  type UpdateStatus,
  type UseUpdaterResult,
} from './useUpdater';
import type { NativeEvent } from './native';

const update = { version: '0.4.0', notes: 'Faster start', rid: 3 };

function handle(status: UpdateStatus): UseUpdaterResult {
  return {
    status,
    enabled: true,
    setEnabled: vi.fn(),
    tokenSet: false,
    setToken: vi.fn(),
    clearToken: vi.fn(),
    check: vi.fn(async () => {}),
    install: vi.fn(async () => {}),
    relaunch: vi.fn(async () => {}),
    demo: false,
  };
}

afterEach(() => {
  delete window.__TOVI_NATIVE__;
});

describe('UpdateBanner', () => {
  it.each<[string, UpdateStatus, string | null, string[]]>([
    ['idle', { kind: 'idle' }, null, []],
    ['checking', { kind: 'checking' }, null, []],
    ['current', { kind: 'current' }, null, []],
    [
      'available',
      { kind: 'available', update },
      'Version 0.4.0 is available. Faster start',
      ['Install and restart', 'Later'],
    ],
    [
      'downloading',
      { kind: 'installing', update, progress: 0.42 },
      'Downloading version 0.4.0… 42%',
      [],
    ],
    [
      'ready to restart',
      { kind: 'installed', update },
      'Version 0.4.0 is installed. Restart tovi to finish.',
      ['Restart now'],
    ],
    [
      'install failed',
      { kind: 'error', message: 'update signature does not match the package', phase: 'install' },
      'Update failed: update signature does not match the package',
      ['Check again', 'Dismiss'],
    ],
    // A failed background check is told in the settings card, not over every view.
    ['check failed', { kind: 'error', message: 'offline', phase: 'check' }, null, []],
  ])('%s', (_name, status, text, buttons) => {
    const { container } = render(<UpdateBanner updater={handle(status)} />);
    const banner = container.querySelector('.update-banner');
    if (text === null) {
      expect(banner).toBeNull();
    } else {
      expect(banner).toHaveTextContent(text);
    }
    expect(screen.queryAllByRole('button').map((b) => b.textContent)).toEqual(buttons);
    if (status.kind === 'installing')
      expect(screen.getByRole('progressbar', { name: 'Update download' })).toHaveAttribute(
        'aria-valuenow',
        '42',
      );
  });

  it('acts on the buttons and puts off one version only', async () => {
    const user = userEvent.setup();
    const h = handle({ kind: 'available', update });
    const { rerender, container } = render(<UpdateBanner updater={h} />);
    await user.click(screen.getByRole('button', { name: 'Install and restart' }));
    expect(h.install).toHaveBeenCalled();
    await user.click(screen.getByRole('button', { name: 'Later' }));
    expect(container.querySelector('.update-banner')).toBeNull();
    rerender(
      <UpdateBanner updater={handle({ kind: 'available', update: { version: '0.5.0' } })} />,
    );
    expect(screen.getByText(/Version 0.5.0 is available/)).toBeInTheDocument();

    const ready = handle({ kind: 'installed', update });
    rerender(<UpdateBanner updater={ready} />);
    await user.click(screen.getByRole('button', { name: 'Restart now' }));
    expect(ready.relaunch).toHaveBeenCalled();
  });

  it('renders nothing without an updater', () => {
    const { container } = render(<UpdateBanner updater={null} />);
    expect(container.querySelector('.update-banner')).toBeNull();
  });
});

describe('the shell transport', () => {
  it.each([
    [null, null],
    ['0.4.0', null],
    [{ version: 4 }, null],
    [{ version: '' }, null],
    [
      { rid: 2, version: '0.4.0', body: 'n' },
      { rid: 2, version: '0.4.0', notes: 'n' },
    ],
    [{ rid: 'x', version: '0.4.0' }, { version: '0.4.0' }],
  ])('reads the check answer %j as %j', (answer, want) => {
    expect(readNativeUpdate(answer)).toEqual(want);
  });

  it.each([
    [{ rid: 3, event: 'Started', contentLength: 100 }, 0],
    [{ rid: 3, event: 'Progress', downloaded: 25, contentLength: 100 }, 0.25],
    [{ rid: 3, event: 'Progress', downloaded: 25, contentLength: 0 }, 0],
    [{ rid: 3, event: 'Progress', downloaded: 250, contentLength: 100 }, 1],
    [{ rid: 3, event: 'Finished' }, 1],
    [{ rid: 4, event: 'Finished' }, null],
    [{ event: 'Progress', downloaded: 1, contentLength: 2 }, null],
  ])('progress %j is %s', (event, want) => {
    expect(progressFraction(event, 3)).toBe(want);
  });

  it('checks with the token, follows the download, installs, relaunches and logs without the token', async () => {
    const token = 'priv-s3cret';
    const calls: [string, Record<string, unknown> | undefined][] = [];
    let progress: ((e: NativeEvent<unknown>) => void) | undefined;
    let finish: () => void = () => {};
    window.__TOVI_NATIVE__ = {
      invoke: async (cmd, args) => {
        calls.push([cmd, args]);
        switch (cmd) {
          case 'update_pref_get':
            return 'true';
          case 'get_update_token':
            return token;
          case 'plugin:updater|check':
            return { rid: 3, currentVersion: '0.3.4', version: '0.4.0', body: 'Faster start' };
          case 'plugin:updater|download_and_install':
            return new Promise<void>((resolve) => {
              finish = resolve;
            });
          default:
            return null;
        }
      },
      listen: async (event, handler) => {
        if (event === UPDATE_PROGRESS_EVENT) progress = handler;
        return () => {
          progress = undefined;
        };
      },
    };
    function Host() {
      const u = useUpdater();
      return <UpdateBanner updater={u} />;
    }
    render(<Host />);
    await screen.findByText(/Version 0.4.0 is available/);
    const checkArgs = calls.find(([c]) => c === 'plugin:updater|check')?.[1];
    expect(checkArgs).toEqual({
      headers: { Accept: 'application/octet-stream', Authorization: `Bearer ${token}` },
      timeout: 30_000,
    });

    await userEvent.setup().click(screen.getByRole('button', { name: 'Install and restart' }));
    await waitFor(() => expect(progress).toBeDefined());
    act(() =>
      progress!({
        event: UPDATE_PROGRESS_EVENT,
        payload: { rid: 3, event: 'Progress', downloaded: 30, contentLength: 100 },
      }),
    );
    expect(await screen.findByText('Downloading version 0.4.0… 30%')).toBeInTheDocument();
    // Another download's events are not this one's.
    act(() => progress!({ event: UPDATE_PROGRESS_EVENT, payload: { rid: 9, event: 'Finished' } }));
    expect(screen.getByText('Downloading version 0.4.0… 30%')).toBeInTheDocument();
    await act(async () => finish());
    expect(await screen.findByText(/Version 0.4.0 is installed/)).toBeInTheDocument();
    await waitFor(() => expect(calls.map(([c]) => c)).toContain('plugin:process|restart'));
    expect(progress).toBeUndefined();
    expect(calls.find(([c]) => c === 'plugin:updater|download_and_install')?.[1]).toMatchObject({
      rid: 3,
    });

    const lines = calls.filter(([c]) => c === 'plugin:log|log').map(([, a]) => String(a?.message));
    expect(lines).toEqual([
      `update check component=updater level=info trigger=auto result=available version=0.4.0 token_len=${token.length}`,
      'update download started component=updater level=info version=0.4.0',
      'update installed component=updater level=info version=0.4.0',
      'update relaunch component=updater level=info version=0.4.0',
    ]);
    expect(lines.join('\n')).not.toContain(token);
  });

  it('an install the shell refuses ends in the error banner, and nothing relaunches', async () => {
    const calls: string[] = [];
    window.__TOVI_NATIVE__ = {
      invoke: async (cmd) => {
        calls.push(cmd);
        if (cmd === 'plugin:updater|check') return { rid: 1, version: '0.4.0' };
        if (cmd === 'plugin:updater|download_and_install')
          throw 'update signature does not match the package';
        return null;
      },
      listen: async () => () => {},
    };
    function Host() {
      return <UpdateBanner updater={useUpdater()} />;
    }
    render(<Host />);
    await userEvent
      .setup()
      .click(await screen.findByRole('button', { name: 'Install and restart' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'Update failed: update signature does not match the package',
    );
    expect(calls).not.toContain('plugin:process|restart');
  });
});

import { afterEach, describe, expect, it, vi } from 'vitest';
import type { SAPSystem } from './api';
import { getAppVersion, isNearBottom, resolveSystemLabel, rid } from './appHelpers';
import { hasNativeBridge, invokeNative, listenNative } from './native';

afterEach(() => {
  delete window.__TOVI_NATIVE__;
});

function installNative(invoke: (cmd: string, args?: unknown) => Promise<unknown>) {
  window.__TOVI_NATIVE__ = { invoke, listen: async () => () => {} };
}

it('rid makes "t-" and 12 lower-case hex digits, fresh each call', () => {
  const a = rid();
  expect(a).toMatch(/^t-[0-9a-f]{12}$/);
  expect(rid()).not.toBe(a);
});

describe('resolveSystemLabel', () => {
  const systems = [{ id: 'sys-1', name: 'DEV', client: '100' } as SAPSystem];
  it.each([
    [undefined, ''],
    ['', ''],
    ['sys-1', 'DEV (100)'],
    ['gone', 'gone'],
  ])('%s → %s', (id, want) => {
    expect(resolveSystemLabel(systems, id)).toBe(want);
  });
  it('answers the id when no systems are configured', () => {
    expect(resolveSystemLabel(undefined, 'sys-9')).toBe('sys-9');
  });
});

it.each([
  [1000, 920, 0, true],
  [1000, 919, 0, false],
  [1000, 500, 420, true],
  [300, 0, 300, true],
])('isNearBottom(scrollHeight %i, scrollTop %i, clientHeight %i) is %s', (h, top, client, want) => {
  expect(isNearBottom({ scrollHeight: h, scrollTop: top, clientHeight: client })).toBe(want);
});

describe('native bridge', () => {
  it('hasNativeBridge follows the global at every call', () => {
    expect(hasNativeBridge()).toBe(false);
    installNative(async () => null);
    expect(hasNativeBridge()).toBe(true);
    delete window.__TOVI_NATIVE__;
    expect(hasNativeBridge()).toBe(false);
  });

  it('invokeNative passes command and arguments and turns string rejections into errors', async () => {
    const invoke = vi.fn(async (cmd: string) => {
      if (cmd === 'bad') throw 'no such command';
      return 42;
    });
    installNative(invoke);
    await expect(invokeNative('update_pref_get', { key: 'k' })).resolves.toBe(42);
    expect(invoke).toHaveBeenCalledWith('update_pref_get', { key: 'k' });
    await expect(invokeNative('bad')).rejects.toThrow('no such command');
    delete window.__TOVI_NATIVE__;
    await expect(invokeNative('x')).rejects.toThrow(/unavailable/);
  });

  it('listenNative hands the payload to the handler and is a no-op outside the shell', async () => {
    let dispatch: ((e: { event: string; payload: unknown }) => void) | undefined;
    const unlisten = vi.fn();
    window.__TOVI_NATIVE__ = {
      invoke: async () => null,
      listen: async (_e, h) => {
        dispatch = h;
        return unlisten;
      },
    };
    const got: unknown[] = [];
    const off = await listenNative<{ name: string }>('screenshot-captured', (p) =>
      got.push(p.name),
    );
    dispatch?.({ event: 'screenshot-captured', payload: { name: 'screenshot.png' } });
    expect(got).toEqual(['screenshot.png']);
    off();
    expect(unlisten).toHaveBeenCalled();
    delete window.__TOVI_NATIVE__;
    await expect(listenNative('x', () => {})).resolves.toBeTypeOf('function');
  });
});

describe('getAppVersion', () => {
  it.each([
    ['outside the shell', null, 'dev'],
    ['the shell answers', async () => '0.3.4', '0.3.4'],
    ['the shell answers empty', async () => '', 'dev'],
    ['the command fails', async () => Promise.reject('denied'), 'dev'],
  ])('%s', async (_n, invoke, want) => {
    if (invoke) installNative(invoke);
    await expect(getAppVersion()).resolves.toBe(want);
  });
});

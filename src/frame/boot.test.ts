import { afterEach, describe, expect, it, vi } from 'vitest';
import { BridgeHttpError, TransportError, type StateResponse } from '../api';
import { STATE_RETRY_MS, STATE_TRIES, loadAfterState, loadEngineState, realSleep } from './boot';

const STATE: StateResponse = {
  engine: { state: 'ready', personaId: 'developer', workspaceId: 'ws' },
  workspace: { id: 'ws' },
  personas: [],
};

afterEach(() => vi.useRealTimers());

describe('loadEngineState', () => {
  it('repeats unreachable-bridge failures 300 ms apart until the state arrives', async () => {
    vi.useFakeTimers();
    const getState = vi
      .fn()
      .mockRejectedValueOnce(new TypeError('Failed to fetch'))
      .mockRejectedValueOnce(new TransportError())
      .mockResolvedValueOnce(STATE);
    const done = loadEngineState({ getState }, { sleep: realSleep });
    await vi.advanceTimersByTimeAsync(0);
    expect(getState).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(STATE_RETRY_MS - 1);
    expect(getState).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(getState).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(STATE_RETRY_MS);
    await expect(done).resolves.toEqual({ ok: true, state: STATE });
    expect(getState).toHaveBeenCalledTimes(3);
  });

  it('gives up after 60 tries with the last network message', async () => {
    const getState = vi.fn().mockRejectedValue(new TypeError('Failed to fetch'));
    const sleeps: number[] = [];
    const res = await loadEngineState({ getState }, { sleep: async (ms) => void sleeps.push(ms) });
    expect(STATE_TRIES).toBe(60);
    expect(getState).toHaveBeenCalledTimes(60);
    expect(sleeps).toEqual(Array(59).fill(300));
    expect(res).toEqual({
      ok: false,
      message: 'failed to load state: Failed to fetch',
      noBridge: true,
    });
  });

  it.each([
    ['an HTTP error', new Error('state: 500'), 'failed to load state: state: 500'],
    [
      'a typed bridge error',
      new BridgeHttpError('state: 503', 503),
      'failed to load state: state: 503',
    ],
    [
      'a malformed answer',
      new SyntaxError('Unexpected token <'),
      'failed to load state: Unexpected token <',
    ],
  ])('does not retry %s', async (_n, err, message) => {
    const getState = vi.fn().mockRejectedValue(err);
    const res = await loadEngineState({ getState }, { sleep: async () => {} });
    expect(getState).toHaveBeenCalledTimes(1);
    expect(res).toEqual({ ok: false, message });
  });

  it.each([
    ['a page where the state should be', new BridgeHttpError('state: invalid response', 200), true],
    ['no such path', new BridgeHttpError('state: 404', 404), true],
    ['a bridge that fails', new BridgeHttpError('state: 500', 500), false],
    ['a bridge that refuses', new BridgeHttpError('state: 401', 401), false],
  ])('tells that no bridge answered after %s: %s', async (_n, err, noBridge) => {
    const res = await loadEngineState(
      { getState: () => Promise.reject(err) },
      { sleep: async () => {} },
    );
    expect(res.ok === false && res.noBridge === true).toBe(noBridge);
  });

  it('stops trying once cancelled', async () => {
    let cancelled = false;
    const getState = vi.fn(async () => {
      cancelled = true;
      throw new TypeError('Failed to fetch');
    });
    const res = await loadEngineState(
      { getState },
      { sleep: async () => {}, cancelled: () => cancelled },
    );
    expect(getState).toHaveBeenCalledTimes(1);
    expect(res).toMatchObject({ ok: false, aborted: true });
  });
});

describe('loadAfterState', () => {
  it('loads readiness, settings and chats in parallel, each landing as it arrives', async () => {
    const started: string[] = [];
    const landed: string[] = [];
    let release!: () => void;
    const hung = new Promise<void>((r) => (release = r));
    const client = {
      probeReadiness: async () => {
        started.push('readiness');
        await hung;
        return { overall: 'ready', message: 'Engine ready', checks: [] };
      },
      getSettings: async () => {
        started.push('settings');
        throw new Error('settings: 500');
      },
      getChats: async () => {
        started.push('chats');
        return { workspaces: [], activeWorkspaceId: '', activeChatId: '' };
      },
    };
    let settled = false;
    const results: Record<string, unknown> = {};
    const on = (name: string) => (r: unknown) => {
      landed.push(name);
      results[name] = r;
    };
    const all = loadAfterState(client, {
      readiness: on('readiness'),
      settings: on('settings'),
      chats: on('chats'),
    }).then(() => (settled = true));
    await vi.waitFor(() => expect(landed.sort()).toEqual(['chats', 'settings']));
    expect(started.sort()).toEqual(['chats', 'readiness', 'settings']);
    expect(results.settings).toEqual({ ok: false, message: 'settings: 500' });
    expect(settled).toBe(false);
    release();
    await all;
    expect(landed).toContain('readiness');
  });
});

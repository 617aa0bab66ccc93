import { afterEach, describe, expect, it, vi } from 'vitest';
import { formatUpdaterLine, updaterLog } from './updaterLog';

afterEach(() => {
  delete window.__TOVI_NATIVE__;
});

describe('updater log lines', () => {
  it.each([
    ['info', 'update check', {}, 'update check component=updater level=info'],
    [
      'info',
      'update check',
      { trigger: 'auto', result: 'available', version: '0.4.0', token_len: 12 },
      'update check component=updater level=info trigger=auto result=available version=0.4.0 token_len=12',
    ],
    [
      'error',
      'update check failed',
      { err: 'update manifest request failed with status 404', skipped: undefined },
      'update check failed component=updater level=error err="update manifest request failed with status 404"',
    ],
    [
      'warn',
      'x',
      { enabled: false, 'Bad Key': 'y', a_b: 'k=v' },
      'x component=updater level=warn enabled=false a_b="k=v"',
    ],
  ] as const)('%s %s', (level, message, fields, line) => {
    expect(formatUpdaterLine(level, message, fields)).toBe(line);
  });

  it('goes through the shell log plug-in, and nowhere outside the shell', async () => {
    updaterLog('info', 'update check'); // no bridge: nothing happens, nothing throws
    const invoke = vi.fn(async () => {
      throw new Error('log target gone');
    });
    window.__TOVI_NATIVE__ = { invoke, listen: async () => () => {} };
    updaterLog('warn', 'update check failed', { err: 'offline' });
    await Promise.resolve();
    expect(invoke).toHaveBeenCalledWith('plugin:log|log', {
      level: 4,
      message: 'update check failed component=updater level=warn err=offline',
    });
  });
});

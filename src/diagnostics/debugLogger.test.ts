import { describe, expect, it, vi } from 'vitest';
import type { LogEntry } from '../api';
import { FORWARD_INTERVAL_MS, initDebugLogger, QUEUE_CAP } from './debugLogger';

function rig() {
  const posted: LogEntry[][] = [];
  const timers: { fn: () => void; ms: number }[] = [];
  const seen: unknown[][] = [];
  const target = {
    debug: (...a: unknown[]) => seen.push(a),
    info: (...a: unknown[]) => seen.push(a),
    log: (...a: unknown[]) => seen.push(a),
    warn: (...a: unknown[]) => seen.push(a),
    error: (...a: unknown[]) => seen.push(a),
  };
  const originalWarn = target.warn;
  const client = {
    postLogs: vi.fn(async (entries: LogEntry[]) => {
      posted.push(entries);
      // A client that logs while posting must not feed its own lines back.
      target.warn('posting', entries.length);
    }),
  };
  const logger = initDebugLogger({
    client,
    target,
    win: null,
    now: () => 1000,
    setInterval: (fn, ms) => timers.push({ fn, ms }),
    clearInterval: () => (timers.length = 0),
  });
  const tick = async () => {
    timers.forEach((t) => t.fn());
    await Promise.resolve();
    await Promise.resolve();
  };
  return { posted, timers, seen, target, originalWarn, client, logger, tick };
}

describe('front-end log capture', () => {
  it('forwards console lines in batches every 250 ms while on, and still prints them', async () => {
    const r = rig();
    r.target.info('before capture');
    r.logger.setEnabled(true);
    expect(r.timers.map((t) => t.ms)).toEqual([FORWARD_INTERVAL_MS]);
    r.target.warn('low stock', { n: 2 });
    r.target.error(new Error('boom'));
    expect(r.posted).toHaveLength(0);
    await r.tick();
    expect(r.posted).toHaveLength(1);
    expect(r.posted[0]!.map((e) => [e.level, e.src, e.msg.split('\n')[0]])).toEqual([
      ['info', 'frontend', 'front-end debug capture on'],
      ['warn', 'frontend', 'low stock {"n":2}'],
      ['error', 'frontend', 'Error: boom'],
    ]);
    expect(new Set(r.posted[0]!.map((e) => e.id)).size).toBe(3);
    expect(r.seen.some((a) => a[0] === 'low stock')).toBe(true);
    // The client's own line while posting was printed but not queued.
    await r.tick();
    expect(r.posted).toHaveLength(1);
  });

  it('off restores the console, sends what is queued and stops the timer', async () => {
    const r = rig();
    r.logger.setEnabled(true);
    r.target.log('last words');
    r.logger.setEnabled(false);
    await Promise.resolve();
    expect(r.target.warn).toBe(r.originalWarn);
    expect(r.timers).toHaveLength(0);
    expect(r.posted.flat().map((e) => e.msg)).toContain('last words');
  });

  it('keeps only the newest lines when the bridge cannot keep up', async () => {
    const r = rig();
    r.client.postLogs.mockImplementation(async () => {
      throw new Error('down');
    });
    r.logger.setEnabled(true);
    for (let i = 0; i < QUEUE_CAP + 10; i++) r.target.debug(`line ${i}`);
    r.client.postLogs.mockImplementation(async (entries: LogEntry[]) => {
      r.posted.push(entries);
    });
    await r.tick();
    const batch = r.posted[0]!;
    expect(batch).toHaveLength(QUEUE_CAP);
    expect(batch[batch.length - 1]!.msg).toBe(`line ${QUEUE_CAP + 9}`);
  });
});

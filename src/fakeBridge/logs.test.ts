import { describe, expect, it, vi } from 'vitest';
import type { LogEntry } from '../api';
import { FakeBridgeClient } from './FakeBridgeClient';
import { LOG_CAP } from './logs';

const line = (msg: string, extra: Partial<LogEntry> = {}): LogEntry => ({
  id: '',
  ts: 0,
  level: 'info',
  src: '',
  msg,
  ...extra,
});

describe('log ring', () => {
  it('keeps the newest 1,000 entries', async () => {
    const client = new FakeBridgeClient();
    for (let i = 1; i <= LOG_CAP + 1; i++) client.pushLog(line(`m${i}`));
    const logs = await client.getLogs();
    expect(logs).toMatchObject({ count: 1000, capacity: 1000, dropped: 0 });
    expect(logs.entries[0]?.msg).toBe('m2');
    expect(logs.entries.at(-1)).toMatchObject({ id: 'be-fake-1001', src: 'backend' });
  });

  it('stores an unknown level as info, fills defaults and numbers only entries without an id', () => {
    vi.useFakeTimers();
    vi.setSystemTime(5000);
    const client = new FakeBridgeClient();
    client.pushLog(line('a', { level: 'fatal' as LogEntry['level'] }));
    client.pushLog(line('b', { id: 'own', ts: 42, src: 'sidecar' }));
    client.pushLog(line('c'));
    vi.useRealTimers();
    expect(client.logEntries.map((e) => [e.id, e.ts, e.level, e.src])).toEqual([
      ['be-fake-1', 5000, 'info', 'backend'],
      ['own', 42, 'info', 'sidecar'],
      ['be-fake-2', 5000, 'info', 'backend'],
    ]);
  });

  it.each([
    [{ limit: 5 }, ['a', 'b', 'c']],
    [{ limit: 2 }, ['b', 'c']],
    [{ limit: 0 }, ['a', 'b', 'c']],
    [{ since: 20 }, ['c']],
    [{ level: 'error' }, ['b']],
    [{ src: 'frontend', level: 'warn' }, ['c']],
  ])('filters with %j', async (opts, msgs) => {
    const client = new FakeBridgeClient();
    client.pushLog(line('a', { ts: 10, level: 'info' }));
    client.pushLog(line('b', { ts: 20, level: 'error' }));
    client.pushLog(line('c', { ts: 30, level: 'warn', src: 'frontend' }));
    const res = await client.getLogs(opts);
    expect(res.entries.map((e) => e.msg)).toEqual(msgs);
    expect(res.count).toBe(3);
  });

  it('posted lines become frontend lines of a known level', async () => {
    const client = new FakeBridgeClient();
    await client.postLogs([line('x', { src: 'backend', level: 'loud' as LogEntry['level'] })]);
    expect(client.logEntries[0]).toMatchObject({ src: 'frontend', level: 'info' });
  });

  it('streams the current ring first, then only later entries until unsubscribed', () => {
    const client = new FakeBridgeClient();
    client.pushLog(line('old'));
    const history = vi.fn();
    const live: string[] = [];
    const stop = client.streamLogs((e) => live.push(e.msg), history);
    expect(history).toHaveBeenCalledWith([expect.objectContaining({ msg: 'old' })]);
    client.pushLog(line('new'));
    stop();
    client.pushLog(line('after'));
    expect(live).toEqual(['new']);
  });
});

describe('bug report and login log', () => {
  it('counts error and warn lines by their count and echoes the report', async () => {
    const client = new FakeBridgeClient();
    client.pushLog(line('e1', { level: 'error' }));
    client.pushLog(line('e2', { level: 'error', count: 3 }));
    client.pushLog(line('w', { level: 'warn' }));
    client.pushLog(line('i'));
    const report = await client.createBugReport({ summary: 'Crash', steps: 'Open chat' });
    expect(report.stats).toEqual({
      totalLogs: 4,
      includedLogs: 4,
      droppedLogs: 0,
      errorCount: 4,
      warnCount: 1,
      redactionCount: 0,
    });
    expect(report.summary).toMatchObject({ summary: 'Crash', steps: 'Open chat' });
    expect(report.engine).toMatchObject({
      workspaceId: 'ws-test',
      connectedSystemCount: 1,
      state: 'ready',
    });
    expect(report.generatedAt).toBe('1970-01-01T00:00:00.000Z');
    const limited = await client.createBugReport({ limit: 1 });
    expect(limited.logs.map((l) => l.msg)).toEqual(['i']);
    expect(limited.stats).toMatchObject({ totalLogs: 4, includedLogs: 1, errorCount: 0 });
  });

  it('fails at once on an already aborted signal', async () => {
    const ctl = new AbortController();
    ctl.abort();
    const err = await new FakeBridgeClient()
      .createBugReport({}, ctl.signal)
      .catch((e: unknown) => e);
    expect(err).toMatchObject({ name: 'AbortError', message: 'Aborted' });
  });

  it('answers the 377-character login log of a wrong smart-card PIN', async () => {
    const log = await new FakeBridgeClient().getLoginLog();
    expect(log.tail).toHaveLength(log.sizeBytes);
    expect(log.sizeBytes).toBe(377);
    expect(log.tail.split('\n')).toHaveLength(8);
    expect(log.tail).toContain('diagnosis class=wrong-pin');
  });
});

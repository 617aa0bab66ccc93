import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeBridgeClient } from './FakeBridgeClient';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2026-08-01T00:00:00Z'));
});
afterEach(() => {
  vi.useRealTimers();
});

const ids = async (c: FakeBridgeClient) => (await c.listCodingRuns()).map((r) => r.runId);

describe('coding runs', () => {
  it.each([
    ['createCodingRun', 'awaiting-plan-approval', 'blocked', true],
    ['getCodingRun', 'awaiting-plan-approval', 'blocked', true],
    ['approveCodingRun', 'completed', 'active', false],
    ['pauseCodingRun', 'paused', 'paused', false],
    ['cancelCodingRun', 'cancelled', 'cancelled', false],
    ['restartCodingRun', 'implementing', 'active', false],
  ] as const)('%s answers phase %s, status %s', async (op, phase, status, gated) => {
    const client = new FakeBridgeClient();
    const call = client[op] as (
      id: string,
      req?: unknown,
    ) => Promise<{
      runId?: string;
      phase: string;
      status: string;
      pendingApproval?: unknown;
    }>;
    const view = await call.call(client, 'run-demo', { requestId: 'run-demo/plan' });
    expect(view).toMatchObject({ runId: 'run-demo', phase, status });
    expect(view.pendingApproval !== undefined).toBe(gated);
  });

  it('lists newest first; restart moves a run to the top, force-stop cancels it', async () => {
    const client = new FakeBridgeClient();
    expect(await ids(client)).toEqual(['run-implementing', 'run-approval', 'run-done']);
    await client.restartCodingRun('run-done');
    const list = await client.listCodingRuns();
    expect(list[0]).toMatchObject({ runId: 'run-done', phase: 'implementing', status: 'active' });
    vi.advanceTimersByTime(1000);
    await client.forceStopCodingRun('run-approval');
    expect((await client.listCodingRuns())[0]).toMatchObject({
      runId: 'run-approval',
      phase: 'cancelled',
    });
    // The canned view does not follow the list.
    expect((await client.getCodingRun('run-done')).phase).toBe('awaiting-plan-approval');
  });

  it('bulk delete reports unknown ids per id; a deleted row stays gone', async () => {
    const client = new FakeBridgeClient();
    expect(await client.bulkDeleteCodingRuns(['run-approval', 'run-x'])).toEqual({
      deleted: ['run-approval'],
      failed: [{ runId: 'run-x', error: 'run not found' }],
    });
    expect(await client.bulkDeleteCodingRuns(['run-approval'])).toEqual({
      deleted: [],
      failed: [{ runId: 'run-approval', error: 'run not found' }],
    });
    expect(await client.bulkDeleteCodingRuns(['run-done'])).toEqual({ deleted: ['run-done'] });
    expect(await client.deleteCodingRun('nope')).toEqual({ deleted: 'nope' });
    expect(await ids(client)).toEqual(['run-implementing']);
  });

  it('replays the event journal on the next turn, then the snapshot', async () => {
    const client = new FakeBridgeClient();
    const seen: string[] = [];
    client.streamCodingRunEvents(
      'run-demo',
      99,
      (e) => seen.push(`${e.seq}:${e.kind}`),
      (s) => seen.push(`snapshot:${s.lastSeq}:${s.phase}`),
    );
    expect(seen).toEqual([]);
    await vi.runAllTimersAsync();
    expect(seen).toEqual([
      '1:run.created',
      '2:phase.changed',
      '3:phase.changed',
      '4:plan.proposed',
      '5:phase.changed',
      '6:approval.requested',
      'snapshot:6:awaiting-plan-approval',
    ]);
  });

  it('replays the output stream without a terminal frame', async () => {
    const client = new FakeBridgeClient();
    const frames: string[] = [];
    let snapshot: unknown;
    client.streamCodingRun(
      'run-demo',
      0,
      (f) => frames.push(f.kind),
      (s) => (snapshot = s),
    );
    await vi.runAllTimersAsync();
    expect(frames).toEqual(['event', 'output']);
    expect(snapshot).toEqual({ lastSeq: 2, phase: 'implementing' });
  });

  it('unsubscribing in the same turn delivers nothing', async () => {
    const client = new FakeBridgeClient();
    const onEvent = vi.fn();
    const onSnapshot = vi.fn();
    client.streamCodingRunEvents('run-demo', 0, onEvent, onSnapshot)();
    client.streamCodingRun('run-demo', 0, onEvent, onSnapshot)();
    await vi.runAllTimersAsync();
    expect(onEvent).not.toHaveBeenCalled();
    expect(onSnapshot).not.toHaveBeenCalled();
  });
});

import { describe, expect, it } from 'vitest';
import type { CodingRunEvent, CodingRunSummary } from '../api';
import { addEvent, addOutput, applyBulkDelete, blockedReasons, OUTPUT_CAP } from './runs';

const run = (runId: string): CodingRunSummary => ({
  runId,
  phase: 'implementing',
  status: 'active',
});
const ev = (seq: number): CodingRunEvent => ({ seq, kind: 'k', phase: 'p', occurredAt: '' });

describe('bulk delete outcome', () => {
  const runs = ['a', 'b', 'c'].map(run);
  it.each([
    ['all deleted', { deleted: ['a', 'b'] }, ['c'], []],
    [
      'one failed stays listed',
      { deleted: ['a'], failed: [{ runId: 'b', error: 'busy' }] },
      ['b', 'c'],
      ['b'],
    ],
    // An id the bridge neither deleted nor failed is kept and reported, never dropped unseen.
    ['unreported id', { deleted: ['a'] }, ['b', 'c'], ['b']],
    ['null answer', null, ['a', 'b', 'c'], ['a', 'b']],
  ] as const)('%s', (_name, result, left, failed) => {
    const out = applyBulkDelete(runs, ['a', 'b'], result as never);
    expect(out.runs.map((r) => r.runId)).toEqual(left);
    expect(out.failed.map((f) => f.runId)).toEqual(failed);
  });
});

describe('run streams', () => {
  it('keeps events by sequence number, dropping repeats and ordering late ones', () => {
    let list = addEvent([], ev(2));
    list = addEvent(list, ev(1));
    const same = addEvent(list, ev(2));
    expect(same).toBe(list);
    expect(list.map((e) => e.seq)).toEqual([1, 2]);
  });

  it('turns event frames into console lines and caps the output', () => {
    let out = addOutput([], {
      seq: 1,
      kind: 'event',
      event: {
        seq: 1,
        kind: 'phase.changed',
        transition: 'red-ok',
        phase: 'implementing',
        occurredAt: '',
      },
    });
    expect(out[0]).toMatchObject({
      stream: 'event',
      text: 'phase.changed (red-ok) → implementing',
    });
    for (let i = 2; i <= OUTPUT_CAP + 5; i++)
      out = addOutput(out, { seq: i, kind: 'output', text: `l${i}` });
    expect(out).toHaveLength(OUTPUT_CAP);
    expect(out[out.length - 1]!.text).toBe(`l${OUTPUT_CAP + 5}`);
  });
});

describe('blocked hand-off', () => {
  it.each([
    ['a run was made', { runId: 'r', readiness: { ready: true } }, null],
    [
      'reasons given',
      { readiness: { ready: false, blocking: ['no target system'] } },
      ['no target system'],
    ],
    ['no reasons given', { readiness: { ready: false } }, ['The bridge refused to start the run.']],
  ])('%s', (_n, view, reasons) => {
    expect(blockedReasons(view as never)).toEqual(reasons);
  });
});

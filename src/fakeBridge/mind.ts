import { MindError } from '../api';
import type { MindGraph, MindSession, MindSessionDetail, MindSummaryResult } from '../api';
import type { FakeState } from './state';
import { clone } from './util';

const HOUR = 3_600_000;
const MINUTE = 60_000;

export function demoMindSessions(load: number): MindSession[] {
  const row = (
    id: string,
    title: string,
    startedAt: number,
    updatedAt: number,
    eventCount: number,
  ) => ({
    id,
    title,
    startedAt,
    updatedAt,
    eventCount,
    pinned: false,
  });
  return [
    row(
      'run-2c9f1a',
      'Why is ZSD_PRICING_HDR double-posting?',
      load - 2 * HOUR,
      load - 25 * MINUTE,
      8,
    ),
    row('run-7b3e0d', 'Trace order-to-cash pricing flow', load - 5 * HOUR, load - 4 * HOUR, 14),
    row('run-9f4a2c', 'Where is Z_PRICE_LIMIT used?', load - 26 * HOUR, load - 24 * HOUR, 5),
  ];
}

function demoDetail(load: number, id: string): MindSessionDetail | undefined {
  const session = demoMindSessions(load).find((x) => x.id === id);
  if (!session) return undefined;
  if (id !== 'run-2c9f1a') return { id, title: session.title, summary: '', events: [] };
  const start = load - 2 * HOUR;
  const event = (seq: number, type: string, ts: number, payload: unknown) => ({
    id: String(seq),
    sessionId: id,
    seq,
    type,
    payload,
    ts,
  });
  return {
    id,
    title: session.title,
    summary:
      'Pricing header ZSD_PRICING_HDR is written by both ZCL_SD_PRICING and a copy of the order-save path. Fix: route through ZSD_ORDER_FACADE only.',
    events: [
      event(1, 'chat_user', start, { text: 'Why is ZSD_PRICING_HDR double-posting?' }),
      event(2, 'tool_call', start + 5_000, {
        toolName: 'GetObject',
        args: { name: 'ZCL_SD_PRICING' },
      }),
      event(3, 'tool_result', start + 9_000, { ok: true }),
      event(4, 'chat_assistant', start + 12_000, {
        text: 'Two writers touch the header: ZCL_SD_PRICING and the legacy save path.',
      }),
      event(5, 'incident_finding', load - 25 * MINUTE, {
        finding: 'duplicate write to ZSD_PRICING_HDR',
      }),
    ],
  };
}

function guard(s: FakeState) {
  if (s.opts.mind?.error) throw s.opts.mind.error;
}

// The showcase graph is large and only the memory views ask for it: it loads on first call.
async function showcaseGraph(): Promise<MindGraph> {
  return (await import('./mindGraph')).demoMindGraph();
}

export async function mindGraph(s: FakeState): Promise<MindGraph> {
  guard(s);
  return clone(s.opts.mind?.graph ?? (await showcaseGraph()));
}

export async function mindEntities(s: FakeState): Promise<MindGraph> {
  guard(s);
  return clone(s.opts.mind?.entities ?? (await showcaseGraph()));
}

export function mindSessions(s: FakeState): MindSession[] {
  guard(s);
  return clone(s.opts.mind?.sessions ?? demoMindSessions(s.loadedAt));
}

export function mindSessionDetail(s: FakeState, id: string): MindSessionDetail {
  guard(s);
  const forced = s.opts.mind?.sessionDetail;
  if (forced && forced.id === id) return clone(forced);
  const detail = demoDetail(s.loadedAt, id);
  if (!detail) throw new MindError('session not found', 404);
  return detail;
}

export function summarizeMind(s: FakeState, session: string): MindSummaryResult {
  s.lastMindSummarizeSession = session;
  return clone(s.opts.mind?.summarizeResult ?? { ok: true });
}

/** Memory management is recorded, never applied: later reads answer the same data. */
export function recordMind(s: FakeState, apply: () => void): void {
  guard(s);
  apply();
}

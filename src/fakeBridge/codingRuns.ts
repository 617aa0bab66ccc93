import type {
  CodingBulkDeleteResult,
  CodingRunEvent,
  CodingRunSnapshot,
  CodingRunSummary,
  CodingRunView,
  CodingStreamFrame,
  Unsubscribe,
} from '../api';
import type { FakeState } from './state';
import { byUpdatedDesc, clone, nowIso } from './util';

export function seedCodingRuns(): CodingRunSummary[] {
  const row = (
    runId: string,
    phase: string,
    status: string,
    createdAt: string,
    updatedAt: string,
  ) => ({
    runId,
    projectId: 'proj-demo',
    briefId: 'brief-demo',
    phase,
    status,
    createdAt,
    updatedAt,
  });
  return [
    row(
      'run-implementing',
      'implementing',
      'active',
      '2026-07-11T09:00:00Z',
      '2026-07-13T10:05:00Z',
    ),
    row(
      'run-approval',
      'awaiting-change-approval',
      'blocked',
      '2026-07-10T08:00:00Z',
      '2026-07-10T11:00:00Z',
    ),
    row('run-done', 'completed', 'active', '2026-07-09T08:00:00Z', '2026-07-09T12:00:00Z'),
  ];
}

const STAMP = '2026-07-11T09:00:00Z';

/** The one canned run; its phase and status follow only the operation that answers it. */
export function runView(phase: string, status: string): CodingRunView {
  const view: CodingRunView = {
    runId: 'run-demo',
    projectId: 'proj-demo',
    briefId: 'brief-demo',
    phase,
    status,
    package: { schemaVersion: '1', packageId: 'pkg-demo', projectId: 'proj-demo' },
    readiness: { ready: true },
    plan: {
      schemaVersion: '1',
      packageDigest: 'sha256:demo',
      source: 'deterministic-projection',
      objects: [{ name: 'ZR_DEMO_REPORT', type: 'PROG', package: '$ZDEMO' }],
      workItems: [{ id: 'wi-1', summary: 'implement the report' }],
      testPlan: [{ id: 'at-1', name: 'report renders rows' }],
      generatedAt: STAMP,
    },
    lastSeq: 1,
    createdAt: STAMP,
    updatedAt: STAMP,
  };
  if (phase === 'awaiting-plan-approval') {
    view.pendingApproval = { requestId: 'run-demo/plan', kind: 'plan', digest: 'sha256:demo' };
  }
  return view;
}

export function restartCodingRun(s: FakeState, runId: string): CodingRunView {
  const row = s.codingRuns.find((r) => r.runId === runId);
  if (row) Object.assign(row, { phase: 'implementing', status: 'active', updatedAt: nowIso() });
  return runView('implementing', 'active');
}

export function forceStopCodingRun(s: FakeState, runId: string): CodingRunView {
  const row = s.codingRuns.find((r) => r.runId === runId);
  if (row) Object.assign(row, { phase: 'cancelled', status: 'cancelled', updatedAt: nowIso() });
  return runView('cancelled', 'cancelled');
}

export function deleteCodingRun(s: FakeState, runId: string): { deleted: string } {
  s.codingRuns = s.codingRuns.filter((r) => r.runId !== runId);
  return { deleted: runId };
}

export function bulkDeleteCodingRuns(s: FakeState, runIds: string[]): CodingBulkDeleteResult {
  const deleted: string[] = [];
  const failed: { runId: string; error: string }[] = [];
  for (const id of runIds) {
    if (s.codingRuns.some((r) => r.runId === id)) {
      s.codingRuns = s.codingRuns.filter((r) => r.runId !== id);
      deleted.push(id);
    } else {
      failed.push({ runId: id, error: 'run not found' });
    }
  }
  return failed.length > 0 ? { deleted, failed } : { deleted };
}

export function listCodingRuns(s: FakeState): CodingRunSummary[] {
  return clone(byUpdatedDesc(s.codingRuns));
}

export const RUN_EVENTS: readonly CodingRunEvent[] = [
  { seq: 1, kind: 'run.created', phase: 'draft', occurredAt: '2026-07-11T09:00:00Z' },
  {
    seq: 2,
    kind: 'phase.changed',
    transition: 'start-run',
    phase: 'preflight',
    occurredAt: '2026-07-11T09:00:05Z',
  },
  {
    seq: 3,
    kind: 'phase.changed',
    transition: 'preflight-ok',
    phase: 'planning',
    occurredAt: '2026-07-11T09:00:30Z',
  },
  { seq: 4, kind: 'plan.proposed', phase: 'planning', occurredAt: '2026-07-11T09:01:10Z' },
  {
    seq: 5,
    kind: 'phase.changed',
    transition: 'plan-proposed',
    phase: 'awaiting-plan-approval',
    occurredAt: '2026-07-11T09:01:12Z',
  },
  {
    seq: 6,
    kind: 'approval.requested',
    phase: 'awaiting-plan-approval',
    occurredAt: '2026-07-11T09:01:12Z',
  },
];

export const RUN_FRAMES: readonly CodingStreamFrame[] = [
  {
    seq: 1,
    kind: 'event',
    event: {
      seq: 1,
      kind: 'phase.changed',
      transition: 'red-ok',
      phase: 'implementing',
      occurredAt: '2026-07-13T10:00:00Z',
    },
  },
  {
    seq: 2,
    kind: 'output',
    stream: 'stdout',
    text: 'writing ZDEMO_CLS…',
    ts: '2026-07-13T10:00:05Z',
  },
];

/** Replays a canned journal on the next turn; unsubscribing before then cancels it. */
function replay<T>(
  items: readonly T[],
  snapshot: CodingRunSnapshot,
  onItem: (item: T) => void,
  onSnapshot: (snapshot: CodingRunSnapshot) => void,
): Unsubscribe {
  let live = true;
  const timer = setTimeout(() => {
    for (const item of items) {
      if (!live) return;
      onItem(clone(item));
    }
    if (live) onSnapshot({ ...snapshot });
  }, 0);
  return () => {
    live = false;
    clearTimeout(timer);
  };
}

export function streamCodingRunEvents(
  onEvent: (event: CodingRunEvent) => void,
  onSnapshot: (snapshot: CodingRunSnapshot) => void,
): Unsubscribe {
  return replay(RUN_EVENTS, { lastSeq: 6, phase: 'awaiting-plan-approval' }, onEvent, onSnapshot);
}

export function streamCodingRun(
  onFrame: (frame: CodingStreamFrame) => void,
  onSnapshot: (snapshot: CodingRunSnapshot) => void,
): Unsubscribe {
  return replay(RUN_FRAMES, { lastSeq: 2, phase: 'implementing' }, onFrame, onSnapshot);
}

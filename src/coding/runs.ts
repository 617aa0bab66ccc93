import type {
  CodingBulkDeleteResult,
  CodingRunEvent,
  CodingRunSummary,
  CodingRunView,
  CodingStreamFrame,
} from '../api';

/** The list refreshes every 5 s, and every 3 s while the run-log drawer is open. */
export const LIST_INTERVAL_MS = 5_000;
export const DRAWER_LIST_INTERVAL_MS = 3_000;
/** Lines of live output kept per run; older ones scroll away. */
export const OUTPUT_CAP = 2_000;

const TERMINAL = new Set(['completed', 'cancelled', 'failed', 'aborted']);

/** A run that ended: no more control applies but delete. */
export const runEnded = (phase: string | undefined, status?: string) =>
  TERMINAL.has(phase ?? '') || TERMINAL.has(status ?? '');

/** A hand-off the bridge refused: no run id, and the rules that blocked it. */
export function blockedReasons(view: CodingRunView | null | undefined): string[] | null {
  if (!view || view.runId) return null;
  const list = Array.isArray(view.readiness?.blocking) ? view.readiness.blocking : [];
  return list.length > 0 ? list : ['The bridge refused to start the run.'];
}

/** Adds an event by sequence number: a repeat is dropped, order is kept. */
export function addEvent(list: readonly CodingRunEvent[], ev: CodingRunEvent): CodingRunEvent[] {
  if (list.some((e) => e.seq === ev.seq)) return list as CodingRunEvent[];
  const next = [...list, ev];
  if (list.length > 0 && list[list.length - 1]!.seq > ev.seq) next.sort((a, b) => a.seq - b.seq);
  return next;
}

export interface OutputLine {
  seq: number;
  stream: string;
  text: string;
  ts?: string;
}

/** One console line of the live stream: output as it came, an event as its transition. */
function lineOf(f: CodingStreamFrame): OutputLine {
  if (f.kind === 'output')
    return { seq: f.seq, stream: f.stream ?? 'stdout', text: f.text ?? '', ts: f.ts };
  const ev = f.event;
  const what = ev
    ? `${ev.kind}${ev.transition ? ` (${ev.transition})` : ''} → ${ev.phase}`
    : 'event';
  return { seq: f.seq, stream: 'event', text: what, ts: ev?.occurredAt };
}

/** Adds a frame of the live stream by sequence number, capped. */
export function addOutput(list: readonly OutputLine[], f: CodingStreamFrame): OutputLine[] {
  if (list.some((l) => l.seq === f.seq)) return list as OutputLine[];
  const next = [...list, lineOf(f)];
  return next.length > OUTPUT_CAP ? next.slice(next.length - OUTPUT_CAP) : next;
}

export interface BulkOutcome {
  /** The list without the runs that were deleted. */
  runs: CodingRunSummary[];
  /** Runs that stay listed because their deletion failed, with why. */
  failed: { runId: string; error: string }[];
}

/**
 * Applies a bulk delete: only ids the bridge reports deleted leave the list; an
 * id it reports neither deleted nor failed counts as failed, so nothing vanishes
 * unconfirmed.
 */
export function applyBulkDelete(
  runs: readonly CodingRunSummary[],
  requested: readonly string[],
  result: CodingBulkDeleteResult | null | undefined,
): BulkOutcome {
  const deleted = new Set(Array.isArray(result?.deleted) ? result.deleted : []);
  const failed = (Array.isArray(result?.failed) ? result.failed : []).filter(
    (f) => typeof f?.runId === 'string',
  );
  const reported = new Set([...deleted, ...failed.map((f) => f.runId)]);
  for (const id of requested) {
    if (!reported.has(id)) failed.push({ runId: id, error: 'not confirmed by the bridge' });
  }
  return { runs: runs.filter((r) => !deleted.has(r.runId)), failed };
}

/** Words for a phase id: "awaiting-plan-approval" → "awaiting plan approval". */
export const phaseWords = (phase: string) => phase.replace(/[-_.]+/g, ' ');

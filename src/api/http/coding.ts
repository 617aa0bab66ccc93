import type { CodingRunClient } from '../client';
import type {
  CodingBulkDeleteResult,
  CodingRunEvent,
  CodingRunSnapshot,
  CodingRunSummary,
  CodingRunView,
  CodingStreamFrame,
} from '../types';
import { frameJSON, type SSEFrame } from '../sse';
import {
  bodyJSON,
  type Core,
  failWith,
  failure,
  type Failure,
  isObject,
  list,
  requestJSON,
  seg,
  send,
} from './core';
import { resumableStream } from './resumable';

const run = (id: string) => `/api/coding-runs/${seg(id)}`;
const CONTROL: Failure = { label: 'coding run control', bridgeText: true };

/** A POST whose 409 (a gate conflict or blocked hand-off) still answers the view. */
async function postView(core: Core, path: string, json: unknown, fail: Failure) {
  const res = await send(core, 'POST', path, { json });
  const body = await bodyJSON(res);
  if (!res.ok && res.status !== 409) throw failWith(fail, res.status, body);
  if (!isObject(body)) throw new Error(`${fail.label}: invalid response`);
  return body as unknown as CodingRunView;
}

const isRunEvent = (data: Record<string, unknown>) =>
  typeof data.seq === 'number' && typeof data.kind === 'string' && data.kind !== '';

const withActor = (actor?: string) => (actor ? { actor } : {});

const updatedAt = (r: CodingRunSummary) => {
  const t = r.updatedAt ? Date.parse(r.updatedAt) : NaN;
  return Number.isNaN(t) ? -Infinity : t;
};

/**
 * Both run streams share one shape: frames carry `seq`, a "snapshot" frame
 * gives {lastSeq, phase}, "done" ends the run. Each reconnect resumes after the
 * last sequence number delivered.
 */
function runStream(
  core: Core,
  path: string,
  after: number,
  /** Delivers one frame; false when it is not a frame of this stream. */
  onData: (frame: SSEFrame, data: Record<string, unknown>) => boolean,
  onSnapshot: (snapshot: CodingRunSnapshot) => void,
) {
  let lastSeq = after;
  return resumableStream(core, {
    path: () => `${path}?after=${encodeURIComponent(String(lastSeq))}`,
    onFrame(frame) {
      if (frame.event === 'done') return true;
      const data = frameJSON(frame);
      if (!data) return false;
      if (frame.event === 'snapshot') {
        // Only delivered frames move the resume point: frames the snapshot
        // counts may still follow it, and must not be taken for repeats.
        onSnapshot(data as unknown as CodingRunSnapshot);
        return false;
      }
      const seq = data.seq;
      // A resumed connection may repeat a frame already delivered.
      if (typeof seq === 'number' && seq <= lastSeq) return false;
      if (onData(frame, data) && typeof seq === 'number') lastSeq = seq;
      return false;
    },
  });
}

export function codingSurface(core: Core): CodingRunClient {
  return {
    createCodingRun(projectId, mode, override) {
      const body: Record<string, unknown> = { projectId };
      if (mode) body.mode = mode;
      if (override) {
        body.override = true;
        if (override.overrideReason) body.overrideReason = override.overrideReason;
        if (override.actor) body.actor = override.actor;
        if (override.verifyMode) body.verifyMode = override.verifyMode;
      }
      return postView(core, '/api/coding-runs', body, {
        label: 'coding run create',
        bridgeText: true,
      });
    },
    getCodingRun: (runId) =>
      requestJSON<CodingRunView>(core, 'GET', run(runId), {
        label: 'coding run get',
        bridgeText: true,
      }),
    approveCodingRun: (runId, req) => postView(core, `${run(runId)}/approve`, req, CONTROL),
    respondCodingRun: (runId, req) => postView(core, `${run(runId)}/respond`, req, CONTROL),
    pauseCodingRun: (runId) => postView(core, `${run(runId)}/pause`, {}, CONTROL),
    resumeCodingRun: (runId) => postView(core, `${run(runId)}/resume`, {}, CONTROL),
    cancelCodingRun: (runId) => postView(core, `${run(runId)}/cancel`, {}, CONTROL),
    restartCodingRun: (runId, actor) =>
      postView(core, `${run(runId)}/restart`, withActor(actor), CONTROL),
    forceStopCodingRun: (runId, actor) =>
      postView(core, `${run(runId)}/force-stop`, withActor(actor), CONTROL),
    async deleteCodingRun(runId) {
      const fail = { label: 'coding run delete', bridgeText: true };
      const res = await send(core, 'DELETE', run(runId));
      if (!res.ok) throw await failure(res, fail);
      // An empty or unreadable success body is fine: the asked id was deleted.
      const body = await bodyJSON(res);
      const deleted =
        isObject(body) && typeof body.deleted === 'string' && body.deleted !== ''
          ? body.deleted
          : runId;
      return { deleted };
    },
    bulkDeleteCodingRuns: (runIds) =>
      requestJSON<CodingBulkDeleteResult>(
        core,
        'POST',
        '/api/coding-runs/bulk-delete',
        { label: 'coding run bulk-delete', bridgeText: true },
        { json: { runIds } },
      ),
    promoteCodingRun: (runId) => postView(core, `${run(runId)}/promote`, {}, CONTROL),

    streamCodingRunEvents: (runId, after, onEvent, onSnapshot) =>
      runStream(
        core,
        `${run(runId)}/events`,
        after,
        (_frame, data) => {
          // Keep-alives such as {"ts":1} share the stream; only run events go on.
          if (!isRunEvent(data)) return false;
          onEvent(data as unknown as CodingRunEvent);
          return true;
        },
        onSnapshot,
      ),

    async listCodingRuns() {
      const body = await requestJSON<unknown>(core, 'GET', '/api/coding-runs', {
        label: 'coding run list',
      });
      // Newest first; a stable sort keeps the bridge's order among equals.
      return list<CodingRunSummary>(body)
        .slice()
        .sort((a, b) => updatedAt(b) - updatedAt(a));
    },

    streamCodingRun: (runId, after, onFrame, onSnapshot) =>
      runStream(
        core,
        `${run(runId)}/stream`,
        after,
        (frame, data) => {
          const kind = data.kind === 'event' || data.kind === 'output' ? data.kind : frame.event;
          // Keep-alives and other frames are not run frames.
          if (kind !== 'event' && kind !== 'output') return false;
          onFrame({ ...data, kind } as CodingStreamFrame);
          return true;
        },
        onSnapshot,
      ),
  };
}

import type { MindClient } from '../client';
import type {
  MindGraph,
  MindHealth,
  MindSession,
  MindSessionDetail,
  MindSummaryResult,
} from '../types';
import { MindError } from '../errors';
import {
  type Core,
  type Failure,
  failure,
  isObject,
  list,
  requestJSON,
  requestVoid,
  seg,
  send,
} from './core';

const mind = (label: string): Failure => ({ label, bridgeText: true, as: MindError });

function graph(body: unknown): MindGraph {
  const obj = isObject(body) ? body : {};
  return { ...obj, nodes: list(obj.nodes), links: list(obj.links) } as MindGraph;
}

const session = (id: string) => `/api/mind/sessions/${seg(id)}`;

export function mindSurface(core: Core): MindClient {
  return {
    async mindGraph(req) {
      const body = await requestJSON<unknown>(core, 'GET', '/api/mind/graph', mind('mind graph'), {
        query: { focus: req.focus, hops: req.hops, min_weight: req.minWeight, limit: req.limit },
      });
      return graph(body);
    },
    summarizeMind: (sessionId, turns) =>
      requestJSON<MindSummaryResult>(core, 'POST', '/api/mind/summarize', mind('summarize'), {
        query: { session: sessionId },
        json: { session: sessionId, turns: turns ?? [] },
      }),
    async mindSessions(limit) {
      const body = await requestJSON<unknown>(
        core,
        'GET',
        '/api/mind/sessions',
        mind('mind sessions'),
        { query: { limit } },
      );
      return list<MindSession>(body);
    },
    mindSessionDetail: (id) =>
      requestJSON<MindSessionDetail>(core, 'GET', session(id), mind('mind session')),
    async mindEntities(limit) {
      const body = await requestJSON<unknown>(
        core,
        'GET',
        '/api/mind/entities',
        mind('mind entities'),
        { query: { limit } },
      );
      return graph(body);
    },
    renameMindSession: (id, title) =>
      requestVoid(core, 'PATCH', session(id), mind('rename'), { json: { title } }),
    async deleteMindSession(id) {
      const res = await send(core, 'DELETE', session(id));
      // Already gone counts as deleted.
      if (!res.ok && res.status !== 404) throw await failure(res, mind('delete'));
      await res.body?.cancel().catch(() => undefined);
    },
    mindHealth: () => requestJSON<MindHealth>(core, 'GET', '/api/mind/health', mind('health')),
    pinMindSession: (id) => requestVoid(core, 'POST', `${session(id)}/pin`, mind('pin')),
    unpinMindSession: (id) => requestVoid(core, 'DELETE', `${session(id)}/pin`, mind('unpin')),
    clearMind: () => requestVoid(core, 'DELETE', '/api/mind', mind('clear')),
  };
}

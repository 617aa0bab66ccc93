import { FlowError } from '../api';
import type { FlowRegisterResult, FlowRunResult, FlowRunSummary, FlowWireDef } from '../api';
import type { FakeState } from './state';
import { clone, randomHex } from './util';

export function seedFlows(): FlowWireDef[] {
  return [
    {
      id: 'flow-failed-jobs',
      name: 'Failed Jobs Briefing',
      version: 1,
      nodes: [
        {
          id: 't',
          kind: 'schedule-trigger',
          config: { cron: '0 9 * * *', timezone: 'UTC' },
          position: { x: 0, y: 0 },
        },
        {
          id: 'a',
          kind: 'ai',
          config: {
            text: 'Summarise cancelled/aborted jobs since the last run.',
            skillIDs: ['jobs-briefer'],
          },
          position: { x: 220, y: 0 },
        },
        {
          id: 'r',
          kind: 'visualization',
          config: { vizMode: 'generate', theme: 'tovi-light' },
          position: { x: 440, y: 0 },
        },
      ],
      edges: [
        { source: 't', target: 'a' },
        { source: 'a', target: 'r' },
      ],
    },
  ];
}

export function listFlows(s: FakeState): FlowWireDef[] {
  return clone(s.flows);
}

export function registerFlow(s: FakeState, def: FlowWireDef): FlowRegisterResult {
  const copy = clone(def);
  const at = s.flows.findIndex((f) => f.id === def.id);
  if (at >= 0) s.flows[at] = copy;
  else s.flows.push(copy);
  return { ok: true, id: def.id };
}

export function runFlow(s: FakeState, id: string, draft?: FlowWireDef): FlowRunResult {
  const runId = `run-${randomHex(8)}`;
  const summary: FlowRunSummary = { runId, flowId: id, status: 'delivered', delivered: true };
  if (!draft) {
    if (!s.flows.some((f) => f.id === id)) throw new FlowError('unknown flow', 404);
    const history = s.flowRuns.get(id) ?? [];
    history.push(summary);
    s.flowRuns.set(id, history);
  }
  return {
    ...summary,
    output: 'Demo run complete. The flow executed successfully (demo mode).',
    chatId: 'demo-flow-chat',
  };
}

export function flowHistory(s: FakeState, id: string): FlowRunSummary[] {
  return clone(s.flowRuns.get(id) ?? []);
}

import type { DashboardClient } from '../client';
import type {
  Dashboard,
  DashboardHTML,
  FlowRunResult,
  FlowRunSummary,
  FlowWireDef,
} from '../types';
import { DashboardError, FlowError } from '../errors';
import { type Core, type Failure, isObject, list, requestJSON, requestVoid } from './core';

const dash = (label: string, bridgeText = true): Failure => ({
  label,
  bridgeText,
  as: DashboardError,
});
const flow = (label: string): Failure => ({ label, bridgeText: true, as: FlowError });

export function dashboardSurface(core: Core): DashboardClient {
  return {
    async listDashboards() {
      const body = await requestJSON<unknown>(
        core,
        'GET',
        '/api/dashboards',
        dash('dashboard list', false),
      );
      return { dashboards: list<Dashboard>(isObject(body) ? body.dashboards : undefined) };
    },
    getDashboardHTML: (id) =>
      requestJSON<DashboardHTML>(core, 'GET', '/api/dashboards/html', dash('dashboard html'), {
        query: { id },
      }),
    saveDashboard: (req) =>
      requestJSON<Dashboard>(core, 'POST', '/api/dashboards', dash('dashboard save'), {
        json: req,
      }),
    deleteDashboard: (id) =>
      requestVoid(core, 'DELETE', '/api/dashboards', dash('dashboard delete'), { query: { id } }),

    async listFlows() {
      return list<FlowWireDef>(
        await requestJSON<unknown>(core, 'GET', '/api/flows', flow('flow list')),
      );
    },
    async registerFlow(def) {
      const body = await requestJSON<unknown>(core, 'POST', '/api/flows', flow('flow register'), {
        json: def,
      });
      const id = isObject(body) && typeof body.id === 'string' && body.id !== '' ? body.id : def.id;
      return { ok: true, id };
    },
    runFlow: (id, workspace, draft) =>
      draft
        ? requestJSON<FlowRunResult>(core, 'POST', '/api/flows/run', flow('flow run'), {
            json: draft,
          })
        : requestJSON<FlowRunResult>(core, 'POST', '/api/flows/run', flow('flow run'), {
            query: { id, workspace: workspace || undefined },
          }),
    async flowHistory(id) {
      const body = await requestJSON<unknown>(
        core,
        'GET',
        '/api/flows/runs',
        flow('flow history'),
        {
          query: { id },
        },
      );
      return list<FlowRunSummary>(body);
    },
  };
}

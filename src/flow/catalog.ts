import type { Client } from '../api';
import type { FlowNodeCatalog } from './FlowNodeDetails';

/** Loads the catalogue of the node details; any failing source becomes an empty list. */
export async function loadFlowCatalog(client: Client): Promise<FlowNodeCatalog> {
  const [models, skills, agents, dashboards] = await Promise.all([
    client.modelsInstalled().then(
      (r) => r.models ?? [],
      () => [],
    ),
    client.getSkills().then(
      (r) => r.skills ?? [],
      () => [],
    ),
    client.getAgents().then(
      (r) => r.agents ?? [],
      () => [],
    ),
    client.listDashboards().then(
      (r) => r.dashboards ?? [],
      () => [],
    ),
  ]);
  return {
    models: models.map((m) => ({ id: m.name, label: m.name })),
    skills: skills.map((s) => ({ id: s.id, label: s.title || s.id })),
    agents: agents.map((a) => ({ id: a.id, label: a.title || a.id })),
    dashboards: dashboards.map((d) => ({ id: d.id, label: d.name || d.id })),
  };
}

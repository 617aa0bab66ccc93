import { useEffect, useState } from 'react';
import type {
  Agent,
  Client,
  ConnectorSummary,
  FileSettings,
  ModelRegistryEntry,
  SAPSystem,
  Skill,
} from '../../api';
import { CONNECTED_REFRESH_INTERVAL_MS } from './systems';

export interface Catalogues {
  skills: Skill[];
  agents: Agent[];
  connectors: ConnectorSummary[];
}

/** Skill, agent and connector catalogues, loaded once per mount; failures keep them empty. */
export function useCatalogues(
  client: Pick<Client, 'getSkills' | 'getAgents' | 'connectorsList'>,
): Catalogues {
  const [cat, setCat] = useState<Catalogues>({ skills: [], agents: [], connectors: [] });
  useEffect(() => {
    let live = true;
    Promise.all([client.getSkills(), client.getAgents()]).then(
      ([s, a]) => live && setCat((c) => ({ ...c, skills: s.skills ?? [], agents: a.agents ?? [] })),
      () => {},
    );
    // Apart, so a connector failure never blocks the other two.
    client.connectorsList().then(
      (list) => live && setCat((c) => ({ ...c, connectors: list ?? [] })),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [client]);
  return cat;
}

/** The registry's chat models that the local runtime has installed. */
export function useLocalModelOptions(
  client: Pick<Client, 'modelsInstalled'>,
  models: FileSettings['models'],
): ModelRegistryEntry[] {
  const [options, setOptions] = useState<ModelRegistryEntry[]>([]);
  useEffect(() => {
    let live = true;
    client.modelsInstalled().then(
      (r) => {
        if (!live || !r.available) return;
        const names = new Set((r.models ?? []).map((m) => m.name));
        setOptions((models ?? []).filter((m) => m.type === 'llm' && names.has(m.ref)));
      },
      () => {},
    );
    return () => {
      live = false;
    };
  }, [client, models]);
  return options;
}

/** Catalogue records of the attached ids, re-read whenever the attachment changes. */
export function useAttachedRecords(
  client: Pick<Client, 'getSkills' | 'getAgents'>,
  skillIds: readonly string[],
  agentIds: readonly string[],
): { skills: Skill[]; firstAgent: Agent | null } {
  const [skills, setSkills] = useState<Skill[]>([]);
  const [firstAgent, setFirstAgent] = useState<Agent | null>(null);
  const skillKey = skillIds.join('\n');
  const firstAgentId = agentIds[0] ?? '';
  useEffect(() => {
    if (!skillKey) {
      setSkills([]);
      return;
    }
    let live = true;
    const ids = new Set(skillKey.split('\n'));
    client.getSkills().then(
      (r) => live && setSkills((r.skills ?? []).filter((s) => ids.has(s.id))),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [client, skillKey]);
  useEffect(() => {
    if (!firstAgentId) {
      setFirstAgent(null);
      return;
    }
    let live = true;
    client.getAgents().then(
      (r) => live && setFirstAgent((r.agents ?? []).find((a) => a.id === firstAgentId) ?? null),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [client, firstAgentId]);
  return { skills, firstAgent };
}

export interface ConnectedSystems {
  connected: ReadonlySet<string>;
  loaded: boolean;
}

/** Which configured systems are connected now: at mount, on a change of the set, every 5 minutes. */
export function useConnectedSystems(
  client: Pick<Client, 'getSystemsStatus'>,
  connectable: readonly SAPSystem[],
): ConnectedSystems {
  const [state, setState] = useState<ConnectedSystems>({ connected: new Set(), loaded: false });
  const setKey = connectable.map((s) => s.id).join(',');
  useEffect(() => {
    let live = true;
    const check = () =>
      client.getSystemsStatus().then(
        (rows) => {
          if (!live) return;
          setState({
            connected: new Set((rows ?? []).filter((r) => r.connected).map((r) => r.systemId)),
            loaded: true,
          });
        },
        () => {},
      );
    void check();
    const t = setInterval(() => void check(), CONNECTED_REFRESH_INTERVAL_MS);
    return () => {
      live = false;
      clearInterval(t);
    };
  }, [client, setKey]);
  return state;
}

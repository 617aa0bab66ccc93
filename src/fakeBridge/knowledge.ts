import type {
  KBAgents,
  KBDoc,
  KBDocSummary,
  KBEntity,
  KBQueryRequest,
  KBQueryResponse,
  KBState,
  KBSyncRequest,
} from '../api';
import type { FakeState } from './state';
import { clone } from './util';

const SEED_AT = '2026-07-04T09:00:00Z';

export function baselineEntities(): KBEntity[] {
  const prov = (source: string) => ({ source, observedAt: SEED_AT, trace: 'run-seed' });
  const obj = (name: string, objectType: string): KBEntity => ({
    id: `okf:obj/${name}`,
    type: 'AbapObject',
    objectType,
    package: '$ZDEMO',
    provenance: prov('TADIR'),
  });
  return [
    obj('ZCL_DEMO_X', 'CLAS'),
    obj('ZCL_DEMO_PRICING', 'CLAS'),
    obj('ZDEMO_REPORT', 'PROG'),
    {
      id: 'okf:cfg/TVARVC/BUKRS_ACTIVE',
      type: 'ConfigNode',
      table: 'TVARVC',
      value: '1000',
      key: { NAME: 'BUKRS_ACTIVE' },
      provenance: prov('TVARVC'),
    },
  ];
}

export function baselineDocs(): KBDocSummary[] {
  return [
    { kind: 'configCatalog', name: 'config-catalog.md' },
    { kind: 'dataFlowMap', name: 'data-flow-map.md' },
    { kind: 'moduleHandbook', name: 'module-handbook-_ZDEMO.md' },
  ];
}

const entitiesOf = (s: FakeState) => s.opts.kb?.entities ?? baselineEntities();
const docsOf = (s: FakeState) => s.opts.kb?.docs ?? baselineDocs();

export function derivedCounts(entities: KBEntity[]): KBState['counts'] {
  const objects = entities.filter((e) => e.type === 'AbapObject').length;
  const config = entities.filter((e) => e.type === 'ConfigNode').length;
  return { objects, edges: Math.max(0, objects - 1), config };
}

export function derivedState(s: FakeState, scope: string): KBState {
  const counts = derivedCounts(entitiesOf(s));
  return {
    ready: true,
    scope,
    systemId: 'DEV',
    client: '100',
    lastRun: {
      runId: 'run-seed',
      scope,
      systemId: 'DEV',
      client: '100',
      startedAt: SEED_AT,
      added: counts.objects,
      updated: 0,
      deleted: 0,
      unchanged: 0,
      skipped: 0,
    },
    counts,
    docs: clone(docsOf(s)),
  };
}

export function kbState(s: FakeState, scope: string): KBState {
  return s.opts.kb?.state ? clone(s.opts.kb.state) : derivedState(s, scope);
}

export function kbSync(s: FakeState, req: KBSyncRequest): KBState {
  if (s.opts.kb?.syncError) throw s.opts.kb.syncError;
  s.lastKBSyncScope = req.scope;
  const state = derivedState(s, req.scope);
  if (req.systemIds && req.systemIds.length > 0) {
    state.systems = req.systemIds.map((systemId) => ({
      systemId,
      client: '100',
      success: true,
      state: {
        ready: true,
        scope: req.scope,
        systemId,
        client: '100',
        counts: { ...state.counts },
        docs: [],
      },
    }));
  }
  return state;
}

/** An empty filter is no filter: views send the empty text for an unset field. */
const matches = (filter: string | undefined, value: string | undefined) =>
  !filter || filter === value;

export function kbQuery(s: FakeState, req: KBQueryRequest): KBQueryResponse {
  const all = entitiesOf(s);
  let entities: KBEntity[];
  if (req.kind === 'entity') {
    entities = all.filter(
      (e) =>
        matches(req.objectType, e.objectType) &&
        matches(req.entityType, e.type) &&
        matches(req.table, e.table) &&
        matches(req.package, e.package),
    );
  } else if (req.kind === 'configForObject') {
    entities = all.filter((e) => e.type === 'ConfigNode');
  } else {
    entities = all.filter((e) => e.type === 'AbapObject' && e.id !== req.entityId).slice(0, 3);
  }
  return { kind: req.kind, entities: clone(entities) };
}

export function kbDocs(s: FakeState): KBDocSummary[] {
  return clone(docsOf(s));
}

export function kbDoc(s: FakeState, scope: string, name: string): KBDoc {
  const kind = docsOf(s).find((d) => d.name === name)?.kind ?? 'doc';
  const content =
    s.opts.kb?.docContent ?? `# ${name}\n\nDemo documentation rendered from the ${scope} Mind.`;
  return { kind, name, content };
}

export function kbAgents(scope: string): KBAgents {
  return {
    scope,
    ready: true,
    generatedAt: '2026-07-13T12:00:00Z',
    scopeIds: ['zdemo-pricing'],
    agents: [{ scopeId: 'zdemo-pricing', tools: ['GetClass', 'GrepObjects'], hasSkill: true }],
  };
}

import { ConnectorsError } from '../api';
import type {
  ConnectorDetail,
  ConnectorDocView,
  ConnectorOAuthStart,
  ConnectorResourceView,
  ConnectorSummary,
  ConnectorTestResult,
} from '../api';
import type { FakeState } from './state';
import { clone, own } from './util';

const TRACKER = 'https://tickets.example.com';
const FETCHED = '2026-07-08T12:00:00Z';

export function demoConnectors(): ConnectorSummary[] {
  return [
    {
      id: 'conn-jira',
      name: 'Client Jira',
      kind: 'native',
      type: 'jira',
      enabled: true,
      ready: true,
    },
    {
      id: 'conn-mcp',
      name: 'Custom MCP',
      kind: 'mcp',
      type: 'mcp-stdio',
      enabled: true,
      ready: true,
    },
    {
      id: 'conn-a2a',
      name: 'Remote A2A Agent',
      kind: 'a2a',
      type: 'a2a',
      enabled: true,
      ready: true,
    },
    {
      id: 'conn-gdrive',
      name: 'Shared Specs',
      kind: 'native',
      type: 'gdrive',
      enabled: true,
      ready: true,
    },
  ];
}

const schema = (prop: string) =>
  JSON.stringify({ type: 'object', properties: { [prop]: { type: 'string' } }, required: [prop] });

const RESOURCES: Record<string, ConnectorResourceView[]> = {
  'conn-jira': [
    {
      id: 'ZDEMO-1',
      kind: 'ticket',
      title: 'Fix login flow',
      summary: 'In Progress · Bug',
      url: `${TRACKER}/browse/ZDEMO-1`,
      content: 'Steps to repro the login failure on the new auth path.',
      fetchedAt: FETCHED,
    },
    {
      id: 'ZDEMO-2',
      kind: 'ticket',
      title: 'Add export report',
      summary: 'Open · Task',
      url: `${TRACKER}/browse/ZDEMO-2`,
      content: 'CSV export of the monthly summary report.',
      fetchedAt: FETCHED,
    },
  ],
  'conn-mcp': [
    {
      id: 'greet',
      kind: 'tool',
      title: 'Greet someone by name',
      summary: 'MCP tool',
      content: schema('name'),
      fetchedAt: FETCHED,
    },
    {
      id: 'search',
      kind: 'tool',
      title: 'Search the knowledge base',
      summary: 'MCP tool',
      content: schema('query'),
      fetchedAt: FETCHED,
    },
  ],
};

const FOLDERS: Record<string, ConnectorResourceView[]> = {
  'conn-gdrive': [
    { id: 'FOLDER-A', kind: 'folder', title: 'Architecture' },
    { id: 'FOLDER-B', kind: 'folder', title: 'Finance' },
  ],
};

function guard(s: FakeState) {
  if (s.opts.connectors?.error) throw s.opts.connectors.error;
}

const listOf = (s: FakeState) => s.opts.connectors?.list ?? demoConnectors();

export function connectorsList(s: FakeState): ConnectorSummary[] {
  guard(s);
  return clone(listOf(s));
}

export function connectorsDetail(s: FakeState, id: string): ConnectorDetail {
  guard(s);
  const row = listOf(s).find((c) => c.id === id);
  if (!row) throw new ConnectorsError(`unknown connector: ${id}`, 404);
  const builtin = row.type === 'gdrive' || row.type === 'onedrive';
  const detail: ConnectorDetail = { ...clone(row), hasToken: true };
  if (builtin) detail.usesBuiltinClient = true;
  if (!id.startsWith('conn-mcp')) {
    detail.baseUrl = TRACKER;
    detail.params = { email: 'consultant@example.com' };
    detail.headerNames = ['X-Custom'];
  }
  return detail;
}

/** A forced test result wins over a forced error: the test stays answerable. */
export function connectorsTest(s: FakeState): ConnectorTestResult {
  const forced = s.opts.connectors?.testResult;
  if (forced) return clone(forced);
  guard(s);
  return { ok: true };
}

export function connectorsResources(
  s: FakeState,
  id: string,
  kind?: string,
): ConnectorResourceView[] {
  guard(s);
  const all = own(RESOURCES, id) ?? [];
  return clone(kind ? all.filter((r) => r.kind === kind) : all);
}

export function connectorsResource(s: FakeState, id: string, rid: string): ConnectorResourceView {
  guard(s);
  const found = (own(RESOURCES, id) ?? []).find((r) => r.id === rid);
  if (!found) throw new ConnectorsError(`resource not found: ${rid}`, 404);
  return clone(found);
}

export function connectorsNormalize(s: FakeState, id: string, rid: string): ConnectorDocView {
  const r = connectorsResource(s, id, rid);
  return {
    source: id,
    resource: rid,
    kind: r.kind,
    title: r.title,
    sections: [
      { heading: 'Title', body: r.title },
      { heading: 'Summary', body: r.summary ?? '' },
      { heading: 'Content', body: r.content ?? '' },
    ],
  };
}

export function connectorsOAuthStart(s: FakeState, id: string): ConnectorOAuthStart {
  guard(s);
  const authUrl = id.includes('onedrive')
    ? 'https://login.microsoftonline.com/common/oauth2/v2.0/authorize?client_id=demo'
    : 'https://accounts.google.com/o/oauth2/v2/auth?client_id=demo';
  return { authUrl, state: `demo-state-${id}` };
}

export function connectorsFolders(s: FakeState, id: string): ConnectorResourceView[] {
  guard(s);
  return clone(own(FOLDERS, id) ?? []);
}

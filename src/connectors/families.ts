import type { ConnectorDocView, ConnectorResourceView, ConnectorSummary } from '../api';

export type ConnectorFamily = 'jira' | 'teams' | 'gdrive' | 'onedrive' | 'mcp' | 'a2a' | 'other';

const FAMILY: Record<string, ConnectorFamily> = {
  jira: 'jira',
  teams: 'teams',
  gdrive: 'gdrive',
  onedrive: 'onedrive',
  'mcp-stdio': 'mcp',
  mcp: 'mcp',
  a2a: 'a2a',
};

const lookup = (key: string | undefined): ConnectorFamily | undefined =>
  key !== undefined && Object.hasOwn(FAMILY, key) ? FAMILY[key] : undefined;

/** The service family, by the connector's type first and then by its kind. */
export function connectorFamily(c: Pick<ConnectorSummary, 'type' | 'kind'>): ConnectorFamily {
  return lookup(c.type) ?? lookup(c.kind) ?? 'other';
}

export function connectorGlyph(c: Pick<ConnectorSummary, 'type' | 'kind' | 'name'>): string {
  const family = connectorFamily(c);
  if (family !== 'other') return family.charAt(0).toUpperCase();
  const source = (c.type ?? '').trim() || (c.name ?? '').trim();
  return source ? Array.from(source)[0]!.toUpperCase() : '?';
}

// The bridge's answers are outside input: the view sees only well-formed rows.
const isRec = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);
const str = (v: unknown): string => (typeof v === 'string' ? v : '');
const opt = (v: unknown): string | undefined => (typeof v === 'string' && v !== '' ? v : undefined);

export function normaliseSummaries(v: unknown): ConnectorSummary[] {
  if (!Array.isArray(v)) return [];
  return v
    .filter((c): c is Record<string, unknown> => isRec(c) && str(c.id) !== '')
    .map((c) => ({
      id: str(c.id),
      name: opt(c.name),
      kind: (str(c.kind) || 'native') as ConnectorSummary['kind'],
      type: opt(c.type),
      enabled: c.enabled !== false,
      ready: c.ready === true,
      reason: opt(c.reason),
    }));
}

export function normaliseResource(c: unknown): ConnectorResourceView | undefined {
  if (!isRec(c) || str(c.id) === '') return undefined;
  return {
    id: str(c.id),
    kind: str(c.kind),
    title: str(c.title) || str(c.id),
    summary: opt(c.summary),
    url: opt(c.url),
    content: opt(c.content),
    fetchedAt: opt(c.fetchedAt),
  };
}

export function normaliseResources(v: unknown): ConnectorResourceView[] {
  return Array.isArray(v)
    ? v.map(normaliseResource).filter((r): r is ConnectorResourceView => r !== undefined)
    : [];
}

export function normaliseDoc(v: unknown): ConnectorDocView | undefined {
  if (!isRec(v)) return undefined;
  const sections = Array.isArray(v.sections)
    ? v.sections.filter(isRec).map((s) => ({ heading: str(s.heading), body: str(s.body) }))
    : [];
  return {
    source: str(v.source),
    resource: str(v.resource),
    kind: str(v.kind),
    title: str(v.title),
    sections,
  };
}

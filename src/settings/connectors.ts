import type { ConnectorConfig, ConnectorKind, FileSettings } from '../api';
import { newConnectorID } from './ids';
import { secretForAddress } from './secrets';

export interface ConnectorPreset {
  type: string;
  kind: ConnectorKind;
  label: string;
}

/** The addable types, in display order; the bridge accepts any type text. */
export const CONNECTOR_PRESETS: readonly ConnectorPreset[] = [
  { type: 'jira', kind: 'native', label: 'Jira' },
  { type: 'teams', kind: 'native', label: 'Microsoft Teams' },
  { type: 'gdrive', kind: 'native', label: 'Google Drive' },
  { type: 'onedrive', kind: 'native', label: 'OneDrive' },
  { type: 'mcp-stdio', kind: 'mcp', label: 'MCP — stdio' },
  { type: 'mcp-http', kind: 'mcp', label: 'MCP — HTTP/SSE' },
  { type: 'a2a', kind: 'a2a', label: 'A2A — Agent2Agent' },
  { type: 'custom', kind: 'native', label: 'Custom REST' },
];

export const A2A_AUTH_METHODS: readonly { value: string; label: string }[] = [
  { value: 'bearer', label: 'Bearer token' },
  { value: 'api-key', label: 'API key (header)' },
  { value: 'query-param', label: 'Query parameter' },
  { value: 'oauth2', label: 'OAuth2' },
  { value: 'cloud-identity', label: 'Cloud Identity (OAuth2)' },
  { value: 'none', label: 'None' },
];

export const isDriveRow = (c: ConnectorConfig) => c.type === 'gdrive' || c.type === 'onedrive';
export const isStdioRow = (c: ConnectorConfig) => c.type === 'mcp-stdio';
export const isA2ARow = (c: ConnectorConfig) => c.kind === 'a2a';
export const showsBaseUrl = (c: ConnectorConfig) =>
  (c.kind === 'native' && !isDriveRow(c)) || c.type === 'mcp-http' || c.type === 'a2a';

export const connectorTitle = (c: ConnectorConfig) => c.name || c.type || c.id;

// --- args and env as editable text

export const argsToText = (args: readonly string[] | undefined): string => (args ?? []).join('\n');

export function textToArgs(text: string): string[] {
  return text
    .split('\n')
    .map((l) => l.trim())
    .filter((l) => l !== '');
}

export const envToText = (env: Record<string, string> | undefined): string =>
  Object.entries(env ?? {})
    .map(([k, v]) => `${k}=${v}`)
    .join('\n');

/** KEY=VALUE per line; lines without a key are skipped and a later key wins. */
export function textToEnv(text: string): Record<string, string> {
  const out: Record<string, string> = {};
  for (const raw of text.split('\n')) {
    const line = raw.trim();
    const eq = line.indexOf('=');
    if (eq <= 0) continue;
    const key = line.slice(0, eq).trim();
    if (!key) continue;
    // Defined as an own property: a key such as "__proto__" is data, not the prototype.
    Object.defineProperty(out, key, {
      value: line.slice(eq + 1),
      enumerable: true,
      writable: true,
      configurable: true,
    });
  }
  return out;
}

const sameList = (a: readonly string[], b: readonly string[]) =>
  a.length === b.length && a.every((x, i) => x === b[i]);

/**
 * The text an area shows: what the user typed while it still parses to the row's value, else
 * the row's value written out (after loading, Discard or a save replaced the row).
 */
export function argsShown(typed: string | undefined, args: readonly string[] | undefined): string {
  return typed !== undefined && sameList(textToArgs(typed), args ?? []) ? typed : argsToText(args);
}

export function envShown(
  typed: string | undefined,
  env: Record<string, string> | undefined,
): string {
  if (typed === undefined) return envToText(env);
  const a = Object.entries(textToEnv(typed));
  const b = Object.entries(env ?? {});
  const same = a.length === b.length && a.every(([k, v], i) => b[i]?.[0] === k && b[i]?.[1] === v);
  return same ? typed : envToText(env);
}

// --- document operations (drafts)

const rowsOf = (d: FileSettings) => d.connectors ?? [];

export function addConnector(d: FileSettings, type: string): FileSettings {
  const preset = CONNECTOR_PRESETS.find((p) => p.type === type) ?? CONNECTOR_PRESETS[0]!;
  const row: ConnectorConfig = {
    id: newConnectorID(),
    name: preset.label,
    kind: preset.kind,
    type: preset.type,
    enabled: true,
  };
  if (preset.kind === 'a2a') row.params = { authMethod: 'bearer' };
  return { ...d, connectors: [...rowsOf(d), row] };
}

/**
 * Merges a patch into one row. A masked token belongs to the host it was saved for: when the
 * base URL moves to another host the masked value is dropped, so it is never sent there.
 */
export function updateConnector(
  d: FileSettings,
  id: string,
  patch: Partial<ConnectorConfig>,
): FileSettings {
  let changed = false;
  const connectors = rowsOf(d).map((c) => {
    if (c.id !== id) return c;
    changed = true;
    const next = { ...c, ...patch };
    if (patch.baseUrl !== undefined && patch.token === undefined) {
      const token = secretForAddress(c.baseUrl, next.baseUrl, next.token);
      if (token !== next.token) next.token = token;
    }
    return next;
  });
  return changed ? { ...d, connectors } : d;
}

export function updateConnectorParam(
  d: FileSettings,
  id: string,
  key: string,
  value: string,
): FileSettings {
  const row = rowsOf(d).find((c) => c.id === id);
  if (!row) return d;
  return updateConnector(d, id, { params: { ...row.params, [key]: value } });
}

/** The Type choice sets type and kind only; the name and every other field stay. */
export function retypeConnector(d: FileSettings, id: string, type: string): FileSettings {
  const preset = CONNECTOR_PRESETS.find((p) => p.type === type);
  if (!preset) return d;
  return updateConnector(d, id, { type: preset.type, kind: preset.kind });
}

export function deleteConnector(d: FileSettings, id: string): FileSettings {
  const rows = rowsOf(d);
  const next = rows.filter((c) => c.id !== id);
  return next.length === rows.length ? d : { ...d, connectors: next };
}

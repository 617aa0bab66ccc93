import type { FileSettings, SAPConfig, SAPSystem, SystemSummary } from '../api';
import { newSystemID } from './ids';
import { hostChanged, isMasked } from './secrets';
import { isSAPSLCModulePath } from './smartCard';

export const SAP_PAGE_SIZE = 10;
export const HTTPS_ICM_PORT_BASE = 44300;

export const SAP_CONNECT_TRANSPORT_GUIDANCE =
  "Couldn't reach the local Brask service. The connect request did not reach the backend — usually a blocked CORS preflight or the Brask process is not running. Restart tovi; if it persists, download the diagnostic log below and share it.";

export type SignOnKind = 'password' | 'spnego' | 'clientcert';

export function signOnKind(s: Pick<SAPSystem, 'authMethod'>): SignOnKind {
  const m = s.authMethod;
  return m === 'spnego' ? 'spnego' : m === 'clientcert' ? 'clientcert' : 'password';
}

export function certSource(s: SAPSystem): 'winstore' | 'pkcs11' {
  return signOnKind(s) === 'clientcert' && s.clientCertSource === 'pkcs11' ? 'pkcs11' : 'winstore';
}

const ENDPOINT_RE = /^([^:\s]+):(\d{1,2})$/;

export function deriveURLFromEndpoint(endpoint: string | undefined): string {
  const m = ENDPOINT_RE.exec((endpoint ?? '').trim());
  if (!m) return '';
  return `https://${m[1]}:${HTTPS_ICM_PORT_BASE + Number(m[2])}`;
}

export function sapBlock(
  s: FileSettings | undefined,
): Required<Pick<SAPConfig, 'systems'>> & SAPConfig {
  return { systems: s?.sap?.systems ?? [], activeId: s?.sap?.activeId ?? '' };
}

export function normalizeActiveSystem(rows: SAPSystem[], activeId: string | undefined): string {
  if (activeId && rows.some((r) => r.id === activeId)) return activeId;
  return rows[0]?.id ?? '';
}

const low = (v: string | undefined) => (v ?? '').trim().toLowerCase();

export function systemImportKey(
  s: Pick<SAPSystem, 'url' | 'client' | 'name' | 'endpoint'>,
): string {
  const url = low(s.url);
  if (url) return `url:${url}|client:${low(s.client)}`;
  return [low(s.name), low(s.endpoint), low(s.client)].join('|');
}

export function systemFromSummary(sum: SystemSummary): SAPSystem {
  const row: SAPSystem = {
    id: newSystemID(),
    name: sum.sid || sum.description || sum.endpoint || '',
    url: sum.url || deriveURLFromEndpoint(sum.endpoint),
    endpoint: sum.endpoint,
    client: sum.client,
    language: 'EN',
    insecure: false,
    active: true,
  };
  if (sum.authHint === 'spnego') row.authMethod = 'spnego';
  return row;
}

/** Existing rows in order, then each discovered row whose import key is new. Same list when none. */
export function mergeDiscoveredSystems(existing: SAPSystem[], found: SAPSystem[]): SAPSystem[] {
  const keys = new Set(existing.map(systemImportKey));
  const added: SAPSystem[] = [];
  for (const row of found) {
    const k = systemImportKey(row);
    if (keys.has(k)) continue;
    keys.add(k);
    added.push(row);
  }
  return added.length ? [...existing, ...added] : existing;
}

export function emptySAPDraft(id: string): SAPSystem {
  return {
    id,
    name: '',
    url: '',
    user: '',
    password: '',
    client: '',
    language: 'EN',
    insecure: false,
    active: true,
  };
}

export const DEFAULT_SAP_LANGUAGE = 'EN';

/**
 * The draft's invariants. The language default is applied only when asked (on load, when the
 * field is left, on save), never while the user types into it.
 */
export function normalizeSAPDraft(row: SAPSystem, { defaults = true } = {}): SAPSystem {
  const out: SAPSystem = {
    ...row,
    id: row.id || newSystemID(),
    language: defaults && !row.language ? DEFAULT_SAP_LANGUAGE : (row.language ?? ''),
    insecure: Boolean(row.insecure),
    active: row.active !== false,
  };
  if (row.authMethod !== 'spnego' && row.authMethod !== 'clientcert') delete out.authMethod;
  return out;
}

/** The document as it is saved: SAP rows left without a language get the default. */
export function withSAPDefaults(doc: FileSettings): FileSettings {
  const systems = doc.sap?.systems;
  if (!systems?.some((r) => !(r.language ?? '').trim())) return doc;
  return {
    ...doc,
    sap: {
      ...doc.sap,
      systems: systems.map((r) =>
        (r.language ?? '').trim() ? r : { ...r, language: DEFAULT_SAP_LANGUAGE },
      ),
    },
  };
}

export function loadDraftFrom(row: SAPSystem): SAPSystem {
  const url = row.url ? row.url : deriveURLFromEndpoint(row.endpoint);
  return normalizeSAPDraft({ ...row, url });
}

const trim = (v: string | undefined) => (v ?? '').trim();

export function preparedSAPSystem(
  draft: SAPSystem,
  kind: SignOnKind = signOnKind(draft),
): SAPSystem {
  const row: SAPSystem = {
    ...draft,
    name: trim(draft.name),
    url: trim(draft.url),
    endpoint: draft.endpoint === undefined ? undefined : trim(draft.endpoint),
    user: trim(draft.user),
    client: trim(draft.client),
    password: kind === 'password' ? (draft.password ?? '') : '',
    language: trim(draft.language) || DEFAULT_SAP_LANGUAGE,
    insecure: Boolean(draft.insecure),
    active: draft.active !== false,
  };
  // Explicit undefined (dropped on serialisation) so that merging over the stored row
  // removes sign-on fields of a kind the user left.
  row.authMethod = undefined;
  row.clientCertSource = undefined;
  row.clientCertSubject = undefined;
  row.clientCertThumbprint = undefined;
  row.clientCertPKCS11Module = undefined;
  row.clientCertPKCS11TokenLabel = undefined;
  if (kind !== 'password') row.authMethod = kind;
  if (kind === 'clientcert') {
    const source = draft.clientCertSource === 'pkcs11' ? 'pkcs11' : 'winstore';
    row.clientCertSource = source;
    row.clientCertSubject = trim(draft.clientCertSubject);
    row.clientCertThumbprint = trim(draft.clientCertThumbprint);
    if (source === 'pkcs11') {
      row.clientCertPKCS11Module = trim(draft.clientCertPKCS11Module);
      row.clientCertPKCS11TokenLabel = trim(draft.clientCertPKCS11TokenLabel);
    }
  }
  return row;
}

/** The first reason Connect cannot go on, on the prepared row; empty when it can. */
export function connectValidationError(row: SAPSystem): string {
  const kind = signOnKind(row);
  if (!trim(row.url) || !trim(row.client) || (kind !== 'clientcert' && !trim(row.user))) {
    return kind === 'clientcert'
      ? 'System URL and SAP Client are required.'
      : 'System URL, SAP Client, and Username are required.';
  }
  if (kind === 'password' && !row.password)
    return 'Password is required for password authentication.';
  if (kind === 'clientcert' && row.clientCertSource === 'pkcs11') {
    if (!trim(row.clientCertPKCS11Module)) {
      return 'PKCS#11 module path is required for token authentication.';
    }
    if (!trim(row.clientCertPKCS11TokenLabel)) {
      return 'PKCS#11 token label is required for token authentication.';
    }
  }
  return '';
}

/** True when the untrimmed draft misses something the Connect button needs. */
export function connectBlocked(d: SAPSystem): boolean {
  const kind = signOnKind(d);
  if (!d.url || !d.client) return true;
  if (kind !== 'clientcert' && !d.user) return true;
  if (kind === 'password' && !d.password) return true;
  if (kind === 'clientcert' && certSource(d) === 'pkcs11') {
    if (!d.clientCertPKCS11Module || !d.clientCertPKCS11TokenLabel) return true;
  }
  return false;
}

/** The preflight enumerates tokens only for a PKCS#11 module that is not Secure Login Client. */
export function needsTokenPreflight(row: SAPSystem): boolean {
  return (
    signOnKind(row) === 'clientcert' &&
    row.clientCertSource === 'pkcs11' &&
    !isSAPSLCModulePath(row.clientCertPKCS11Module ?? '')
  );
}

/** The draft after a patch; a masked password never follows the row to another host. */
export function patchDraft(draft: SAPSystem, patch: Partial<SAPSystem>): SAPSystem {
  let next: SAPSystem = { ...draft, ...patch };
  if (
    isMasked(next.password) &&
    (hostChanged(draft.url, next.url) || hostChanged(draft.endpoint, next.endpoint))
  ) {
    next = { ...next, password: '' };
  }
  return normalizeSAPDraft(next, { defaults: false });
}

/** The patch that a change of the "Authentication" choice makes to the draft. */
export function authChangePatch(draft: SAPSystem, value: string): Partial<SAPSystem> {
  const kind: SignOnKind = value === 'spnego' || value === 'clientcert' ? value : 'password';
  const patch: Partial<SAPSystem> = {
    authMethod: kind === 'password' ? undefined : kind,
    password: kind === 'password' ? draft.password : '',
  };
  if (kind === 'clientcert') patch.clientCertSource = draft.clientCertSource || 'winstore';
  return patch;
}

export function matchesSearch(s: SAPSystem, q: string): boolean {
  const hay = [s.name, s.id, s.url, s.endpoint, s.user, s.client, s.language]
    .filter((v): v is string => typeof v === 'string' && v !== '')
    .join(' ')
    .toLowerCase();
  return hay.includes(q.toLowerCase());
}

export interface SAPPage {
  rows: SAPSystem[];
  visibleCount: number;
  page: number;
  totalPages: number;
  first: number;
  last: number;
}

export function visibleSystems(
  rows: SAPSystem[],
  onlyActive: boolean,
  search: string,
  page: number,
): SAPPage {
  const q = search.trim();
  const vis = rows.filter(
    (r) => (!onlyActive || r.active !== false) && (!q || matchesSearch(r, q)),
  );
  const totalPages = Math.max(1, Math.ceil(vis.length / SAP_PAGE_SIZE));
  const p = Math.min(Math.max(1, page), totalPages);
  const start = (p - 1) * SAP_PAGE_SIZE;
  const slice = vis.slice(start, start + SAP_PAGE_SIZE);
  return {
    rows: slice,
    visibleCount: vis.length,
    page: p,
    totalPages,
    first: slice.length ? start + 1 : 0,
    last: start + slice.length,
  };
}

/** Replace the row of the same id (stored fields merged with the prepared row), else append it. */
export function upsertSystem(rows: SAPSystem[], row: SAPSystem): SAPSystem[] {
  const i = rows.findIndex((r) => r.id === row.id);
  if (i < 0) return [...rows, row];
  return rows.map((r, j) => (j === i ? { ...r, ...row } : r));
}

export function rowLabel(s: SAPSystem): string {
  return s.name || s.url || 'system';
}

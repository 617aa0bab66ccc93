import { useCallback, useEffect, useId, useMemo, useRef, useState, type FormEvent } from 'react';
import {
  qbrConnectableSAPSystems,
  type Client,
  type FileSettings,
  type KBDoc,
  type KBDocSummary,
  type KBEntity,
  type KBState,
} from '../api';
import { Markdown } from '../chat';
import { SystemMultiSelect, systemLabel } from '../settings';
import { ActionError, asList, errorText, when } from './viewKit';

export interface KnowledgeBaseViewProps {
  client: Pick<Client, 'kbState' | 'kbSync' | 'kbQuery' | 'kbDocs' | 'kbDoc'>;
  settings: FileSettings | null;
}

export const QUERY_KINDS = [
  { kind: 'whereUsed', label: 'Where used' },
  { kind: 'impact', label: 'Impact' },
  { kind: 'configForObject', label: 'Configuration' },
  { kind: 'entity', label: 'Find entities' },
] as const;

/** An object name stands for its repository entity; a full entity id is kept. */
export function entityIdOf(text: string): string {
  const t = text.trim();
  if (t === '' || t.includes(':')) return t;
  return `okf:obj/${t.toUpperCase()}`;
}

/** A readable name for an entity of the knowledge twin. */
export function entityLabel(e: KBEntity): string {
  if (e.type === 'ConfigNode') {
    const key = e.key ? Object.values(e.key).join('/') : '';
    return [e.table, key].filter(Boolean).join(' · ') || e.id;
  }
  const slash = e.id.lastIndexOf('/');
  return slash >= 0 ? e.id.slice(slash + 1) : e.id;
}

function syncSummary(st: KBState): string {
  const r = st.lastRun;
  const counts = `${st.counts?.objects ?? 0} objects, ${st.counts?.edges ?? 0} edges, ${st.counts?.config ?? 0} configuration values`;
  return r ? `${counts}; last run ${r.runId} added ${r.added}, updated ${r.updated}` : counts;
}

const readState = (st: KBState): KBState => ({
  ...st,
  counts: st?.counts ?? { objects: 0, edges: 0, config: 0 },
  docs: asList<KBDocSummary>(st?.docs),
  systems: asList(st?.systems),
});

/** The knowledge twin of SAP objects: its state, sync, queries and generated documents. */
export function KnowledgeBaseView({ client, settings }: KnowledgeBaseViewProps) {
  const [scope, setScope] = useState('default');
  const [state, setState] = useState<KBState | null>(null);
  const [stateError, setStateError] = useState<string | null>(null);
  const [syncing, setSyncing] = useState(false);
  const [syncError, setSyncError] = useState<string | null>(null);
  const [synced, setSynced] = useState<KBState | null>(null);
  const systems = useMemo(() => qbrConnectableSAPSystems(settings?.sap), [settings]);
  const [systemIds, setSystemIds] = useState<string[] | null>(null);
  // Until the user picks, the sync targets the active system (else the first connectable one).
  const activeId = settings?.sap?.activeId;
  const chosen =
    systemIds ??
    (systems.some((s) => s.id === activeId) ? [activeId!] : systems.slice(0, 1).map((s) => s.id));
  const [docs, setDocs] = useState<KBDocSummary[]>([]);
  const [doc, setDoc] = useState<KBDoc | null>(null);
  const [docError, setDocError] = useState<string | null>(null);
  const [kind, setKind] = useState<string>('whereUsed');
  const [target, setTarget] = useState('');
  const [querying, setQuerying] = useState(false);
  const [results, setResults] = useState<KBEntity[] | null>(null);
  const [queryError, setQueryError] = useState<string | null>(null);
  const ids = { scope: useId(), kind: useId(), target: useId() };
  const docGen = useRef(0);

  const scopeNow = scope.trim() || 'default';

  const load = useCallback(
    (sc: string) => {
      setStateError(null);
      client.kbState(sc).then(
        (st) => setState(readState(st)),
        (e: unknown) => setStateError(errorText(e)),
      );
      client.kbDocs(sc).then(
        (list) => setDocs(asList<KBDocSummary>(list)),
        () => setDocs([]),
      );
    },
    [client],
  );
  // The first scope loads at once; later ones when the user commits them.
  useEffect(() => load('default'), [load]);

  const sync = async () => {
    setSyncing(true);
    setSyncError(null);
    setSynced(null);
    try {
      const req =
        systems.length > 1
          ? { scope: scopeNow, scopeKind: 'package', systemIds: chosen }
          : { scope: scopeNow, scopeKind: 'package' };
      const st = readState(await client.kbSync(req));
      setState(st);
      setSynced(st);
      if (st.docs && st.docs.length > 0) setDocs(st.docs);
    } catch (e) {
      setSyncError(errorText(e));
    } finally {
      setSyncing(false);
    }
  };

  const query = async (e: FormEvent) => {
    e.preventDefault();
    setQuerying(true);
    setQueryError(null);
    try {
      const entityId = kind === 'entity' ? undefined : entityIdOf(target);
      const r = await client.kbQuery({
        scope: scopeNow,
        kind,
        ...(entityId ? { entityId } : {}),
        ...(kind === 'entity' && target.trim() ? { objectType: target.trim().toUpperCase() } : {}),
      });
      setResults(asList<KBEntity>(r?.entities));
    } catch (err) {
      setResults(null);
      setQueryError(errorText(err));
    } finally {
      setQuerying(false);
    }
  };

  const openDoc = (d: KBDocSummary) => {
    const gen = ++docGen.current;
    setDocError(null);
    client.kbDoc(scopeNow, d.name).then(
      (r) => gen === docGen.current && setDoc(r),
      (e: unknown) => gen === docGen.current && setDocError(`${d.name}: ${errorText(e)}`),
    );
  };

  const needsTarget = kind !== 'entity';
  const labelOf = (id: string) => {
    const sys = systems.find((x) => x.id === id);
    return sys ? systemLabel(sys) : id;
  };
  const failedSystems = (synced?.systems ?? []).filter((s) => !s.success);

  return (
    <div className="kb">
      <section className="kv-card" aria-labelledby="kb-state-title">
        <h3 id="kb-state-title" className="kv-subtitle">
          Knowledge base
        </h3>
        <form
          className="kv-inline-form"
          onSubmit={(e) => {
            e.preventDefault();
            load(scopeNow);
          }}
        >
          <label htmlFor={ids.scope} className="field-label">
            Scope
          </label>
          <input
            id={ids.scope}
            className="kv-input"
            value={scope}
            onChange={(e) => setScope(e.target.value)}
            placeholder="default or a package"
          />
          <button type="submit" className="btn btn--ghost">
            Show state
          </button>
        </form>
        {stateError && (
          <p className="kv-error" role="alert">
            The knowledge state could not be read: {stateError}
          </p>
        )}
        {state && (
          <p className="kb__state" data-testid="kb-state">
            {state.ready ? 'Ready' : 'Not synced yet'}
            {state.systemId ? ` · ${state.systemId}${state.client ? `/${state.client}` : ''}` : ''}
            {' · '}
            {syncSummary(state)}
            {state.lastRun?.startedAt ? ` · ${when(state.lastRun.startedAt)}` : ''}
          </p>
        )}
        <div className="kv-bar">
          {systems.length > 1 && (
            <SystemMultiSelect
              systems={systems}
              selectedIds={chosen}
              onChange={setSystemIds}
              disabled={syncing}
            />
          )}
          <button
            type="button"
            className="btn btn--primary"
            disabled={syncing || (systems.length > 1 && chosen.length === 0)}
            onClick={() => void sync()}
          >
            {syncing ? 'Syncing…' : 'Sync'}
          </button>
        </div>
        <ActionError message={syncError && `Sync failed: ${syncError}`} />
        <div aria-live="polite">
          {synced && (
            <p className="view__note" role="status">
              {`Synced ${scopeNow}`}
              {synced.systems && synced.systems.length > 0
                ? ` on ${synced.systems.map((s) => labelOf(s.systemId)).join(', ')}`
                : ''}
              .
            </p>
          )}
          {failedSystems.length > 0 && (
            <p className="kv-error" role="alert">
              Sync failed on {failedSystems.map((s) => labelOf(s.systemId)).join(', ')}.
            </p>
          )}
        </div>
      </section>

      <section className="kv-card" aria-labelledby="kb-query-title">
        <h3 id="kb-query-title" className="kv-subtitle">
          Query
        </h3>
        <form className="kv-inline-form" onSubmit={(e) => void query(e)}>
          <label htmlFor={ids.kind} className="field-label">
            Question
          </label>
          <select
            id={ids.kind}
            className="kv-input"
            value={kind}
            onChange={(e) => setKind(e.target.value)}
          >
            {QUERY_KINDS.map((q) => (
              <option key={q.kind} value={q.kind}>
                {q.label}
              </option>
            ))}
          </select>
          <label htmlFor={ids.target} className="field-label">
            {needsTarget ? 'Object' : 'Object type'}
          </label>
          <input
            id={ids.target}
            className="kv-input"
            value={target}
            placeholder={needsTarget ? 'ZCL_… or an entity id' : 'CLAS, TABL… (empty: all)'}
            onChange={(e) => setTarget(e.target.value)}
          />
          <button
            type="submit"
            className="btn"
            disabled={querying || (needsTarget && !target.trim())}
          >
            {querying ? 'Asking…' : 'Ask'}
          </button>
        </form>
        <ActionError message={queryError && `Query failed: ${queryError}`} />
        <div aria-live="polite">
          {results && results.length === 0 && <p className="view__note">No entities found.</p>}
          {results && results.length > 0 && (
            <table className="kv-table" aria-label="Query results">
              <thead>
                <tr>
                  <th scope="col">Entity</th>
                  <th scope="col">Type</th>
                  <th scope="col">Package or table</th>
                  <th scope="col">Source</th>
                </tr>
              </thead>
              <tbody>
                {results.map((e) => (
                  <tr key={e.id}>
                    <td className="kv-mono">{entityLabel(e)}</td>
                    <td>{e.objectType ?? e.type}</td>
                    <td className="kv-mono">{e.package ?? e.table ?? ''}</td>
                    <td>{e.provenance?.source ?? ''}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          )}
        </div>
      </section>

      <section className="kv-card" aria-labelledby="kb-docs-title">
        <h3 id="kb-docs-title" className="kv-subtitle">
          Generated documents
        </h3>
        {docs.length === 0 ? (
          <p className="view__note">No documents yet; a sync writes them.</p>
        ) : (
          <ul className="kv-chips" aria-label="Knowledge documents">
            {docs.map((d) => (
              <li key={d.name}>
                <button
                  type="button"
                  className="chip chip--button"
                  aria-pressed={doc?.name === d.name}
                  onClick={() => openDoc(d)}
                >
                  {d.name}
                </button>
              </li>
            ))}
          </ul>
        )}
        <ActionError message={docError} />
        {doc && (
          <article className="kv-doc" aria-label={doc.name}>
            <Markdown text={doc.content ?? ''} />
          </article>
        )}
      </section>
    </div>
  );
}

import { useEffect, useRef, useState } from 'react';
import type { Client, ConnectorDocView, ConnectorResourceView, ConnectorSummary } from '../api';
import { REFUSED_URL_MESSAGE, isWebUrl } from '../kit';
import {
  connectorFamily,
  connectorGlyph,
  normaliseDoc,
  normaliseResource,
  normaliseResources,
  normaliseSummaries,
} from './families';
import './connectors.css';

export interface ConnectorsViewProps {
  client: Pick<
    Client,
    'connectorsList' | 'connectorsResources' | 'connectorsResource' | 'connectorsNormalize'
  >;
  /** Opens the settings editor at its Connectors section. */
  onOpenSettings: () => void;
}

const errorText = (err: unknown): string =>
  err instanceof Error && err.message ? err.message : 'connectors request failed';

export function ConnectorsView({ client, onOpenSettings }: ConnectorsViewProps) {
  const [list, setList] = useState<ConnectorSummary[]>([]);
  const [listed, setListed] = useState(false);
  const [selected, setSelected] = useState('');
  const [resources, setResources] = useState<ConnectorResourceView[]>([]);
  const [resourcesFor, setResourcesFor] = useState('');
  const [open, setOpen] = useState<ConnectorResourceView | null>(null);
  const [doc, setDoc] = useState<ConnectorDocView | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // Answers for a connector that is no longer selected are dropped, so one connector's
  // resources never show under another's name.
  const current = useRef('');
  const alive = useRef(true);
  current.current = selected;

  useEffect(() => {
    alive.current = true;
    setError(null);
    client.connectorsList().then(
      (got) => {
        if (!alive.current) return;
        const rows = normaliseSummaries(got);
        setList(rows);
        setListed(true);
        setSelected((s) => s || rows[0]?.id || '');
      },
      (err) => alive.current && setError(errorText(err)),
    );
    return () => {
      alive.current = false;
    };
  }, [client]);

  useEffect(() => {
    setOpen(null);
    setDoc(null);
    if (!selected) {
      setResources([]);
      setResourcesFor('');
      return;
    }
    setError(null);
    client.connectorsResources(selected).then(
      (got) => {
        if (!alive.current || current.current !== selected) return;
        setResources(normaliseResources(got));
        setResourcesFor(selected);
      },
      (err) => {
        if (!alive.current || current.current !== selected) return;
        setResources([]);
        setResourcesFor(selected);
        setError(errorText(err));
      },
    );
  }, [client, selected]);

  const openResource = (rid: string) => {
    const id = selected;
    if (!id) return;
    setError(null);
    setDoc(null);
    client.connectorsResource(id, rid).then(
      (got) => {
        if (!alive.current || current.current !== id) return;
        setOpen(normaliseResource(got) ?? null);
      },
      (err) => {
        if (!alive.current || current.current !== id) return;
        setOpen(null);
        setError(errorText(err));
      },
    );
  };

  const normalize = async () => {
    const id = selected;
    const rid = open?.id;
    if (!id || !rid || busy) return;
    setBusy(true);
    setError(null);
    try {
      const got = normaliseDoc(await client.connectorsNormalize(id, rid));
      if (alive.current && current.current === id && got) setDoc(got);
    } catch (err) {
      if (alive.current && current.current === id) setError(errorText(err));
    } finally {
      if (alive.current) setBusy(false);
    }
  };

  const selectedRow = list.find((c) => c.id === selected);
  const shownResources = resourcesFor === selected ? resources : [];

  return (
    <section className="view connectors" aria-label="Connectors">
      <div className="connectors__head">
        <h2>Connectors</h2>
        <p className="connectors__lead">
          Browse external integrations — Jira tickets, Teams meetings, MCP tools. Configure
          connectors in{' '}
          <button type="button" className="btn-link" onClick={onOpenSettings}>
            Settings →
          </button>
        </p>
      </div>

      {error && (
        <div className="connectors__banner connectors__banner--error" role="alert">
          {error}
        </div>
      )}

      {listed && list.length === 0 && !error && (
        <div className="connectors__banner connectors__banner--warn" role="status">
          <span>No connectors configured.</span>{' '}
          <button type="button" className="btn-link" onClick={onOpenSettings}>
            Add one in Settings →
          </button>
        </div>
      )}

      {list.length > 0 && (
        <div className="connectors__body">
          <ul className="connectors__list" aria-label="Connectors list">
            {list.map((c) => {
              const family = connectorFamily(c);
              return (
                <li key={c.id}>
                  <button
                    type="button"
                    className="connectors__item"
                    aria-pressed={c.id === selected}
                    onClick={() => setSelected(c.id)}
                  >
                    <span
                      className={`connectors__tile connectors__tile--${family}`}
                      aria-hidden="true"
                    >
                      {connectorGlyph(c)}
                    </span>
                    <span className="connectors__name">{c.name || c.id}</span>
                    <span className="connectors__type">{c.type || c.kind || '—'}</span>
                    <span className={`connectors__status is-${c.ready ? 'ready' : 'warn'}`}>
                      {c.ready ? 'ready' : c.reason || 'not connected'}
                    </span>
                  </button>
                </li>
              );
            })}
          </ul>

          <div className="connectors__detail">
            {selectedRow && resourcesFor === selected && shownResources.length === 0 && (
              <p className="connectors__note">No resources.</p>
            )}
            {shownResources.length > 0 && (
              <ul className="connectors__resources" aria-label="Resources">
                {shownResources.map((r) => (
                  <li key={r.id}>
                    <button
                      type="button"
                      className="connectors__resource"
                      aria-pressed={open?.id === r.id}
                      onClick={() => openResource(r.id)}
                    >
                      <span className="connectors__kind">{r.kind}</span>
                      <span className="connectors__rtitle">{r.title}</span>
                      {r.summary && <span className="connectors__summary">{r.summary}</span>}
                    </button>
                  </li>
                ))}
              </ul>
            )}

            {open && (
              <article className="connectors__open" aria-labelledby="connector-resource-title">
                <h3 id="connector-resource-title">{open.title}</h3>
                {open.url &&
                  (isWebUrl(open.url) ? (
                    <a href={open.url} target="_blank" rel="noopener noreferrer">
                      {open.url}
                    </a>
                  ) : (
                    <p className="connectors__refused">
                      <span className="connectors__url">{open.url}</span> — {REFUSED_URL_MESSAGE}
                    </p>
                  ))}
                {open.content && <pre className="connectors__content">{open.content}</pre>}
                <button
                  type="button"
                  className="btn btn--primary"
                  disabled={busy}
                  onClick={() => void normalize()}
                >
                  {busy ? 'Normalizing…' : 'Normalize'}
                </button>
              </article>
            )}

            {doc && (
              <article className="connectors__doc" aria-labelledby="connector-doc-title">
                <h3 id="connector-doc-title">Normalized — {doc.title}</h3>
                {(doc.sections ?? []).map((s, i) => (
                  <section key={i} className="connectors__section">
                    <h4>{s.heading}</h4>
                    <p>{s.body}</p>
                  </section>
                ))}
              </article>
            )}
          </div>
        </div>
      )}
    </section>
  );
}

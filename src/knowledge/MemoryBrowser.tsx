import { useCallback, useEffect, useId, useRef, useState } from 'react';
import type { Client, MindSession, MindSessionDetail } from '../api';
import { ConfirmDialog, Icon } from '../kit';
import { ActionError, asList, errorText, when } from './viewKit';

export interface MemoryBrowserProps {
  client: Pick<Client, 'mindSessions' | 'mindSessionDetail' | 'deleteMindSession'>;
}

/** What a memory event says, in one line. */
export function eventText(payload: unknown): string {
  if (payload === undefined || payload === null) return '';
  if (typeof payload === 'string') return payload;
  if (typeof payload !== 'object') return String(payload);
  const p = payload as Record<string, unknown>;
  for (const key of ['text', 'finding', 'toolName', 'summary']) {
    if (typeof p[key] === 'string' && p[key] !== '') return p[key];
  }
  return JSON.stringify(payload);
}

/** Case-blind match of a session's title or id. */
export function sessionMatches(s: MindSession, query: string): boolean {
  const q = query.trim().toLowerCase();
  return q === '' || s.title.toLowerCase().includes(q) || s.id.toLowerCase().includes(q);
}

/** The memory sessions: list, search, open and delete. */
export function MemoryBrowser({ client }: MemoryBrowserProps) {
  const [sessions, setSessions] = useState<MindSession[] | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [query, setQuery] = useState('');
  const [openId, setOpenId] = useState<string | null>(null);
  const [detail, setDetail] = useState<MindSessionDetail | null>(null);
  const [detailError, setDetailError] = useState<string | null>(null);
  const [confirm, setConfirm] = useState<MindSession | null>(null);
  const [deleteError, setDeleteError] = useState<string | null>(null);
  const generation = useRef(0);
  const searchId = useId();

  const load = useCallback(() => {
    setLoadError(null);
    client.mindSessions().then(
      (list) => setSessions(asList<MindSession>(list)),
      (e: unknown) => setLoadError(errorText(e)),
    );
  }, [client]);
  useEffect(load, [load]);

  const open = (s: MindSession) => {
    const gen = ++generation.current;
    setOpenId(s.id);
    setDetail(null);
    setDetailError(null);
    client.mindSessionDetail(s.id).then(
      (d) => gen === generation.current && setDetail({ ...d, events: asList(d?.events) }),
      (e: unknown) => gen === generation.current && setDetailError(errorText(e)),
    );
  };

  const remove = async (s: MindSession) => {
    setDeleteError(null);
    try {
      await client.deleteMindSession(s.id);
      setSessions((list) => (list ? list.filter((x) => x.id !== s.id) : list));
      if (openId === s.id) {
        generation.current++;
        setOpenId(null);
        setDetail(null);
      }
    } catch (e) {
      setDeleteError(`Could not delete “${s.title}”: ${errorText(e)}`);
    }
  };

  const shown = (sessions ?? []).filter((s) => sessionMatches(s, query));

  return (
    <div className="kv-split kv-split--open memory-browser">
      <div className="kv-split__list">
        <div className="kv-inline-form" role="search" aria-label="Memories">
          <label htmlFor={searchId} className="field-label">
            Search memories
          </label>
          <input
            id={searchId}
            type="search"
            className="kv-input"
            value={query}
            placeholder="Title or id"
            onChange={(e) => setQuery(e.target.value)}
          />
        </div>
        <p className="kv-count" aria-live="polite">
          {sessions ? `${shown.length} / ${sessions.length}` : ''}
        </p>
        {loadError && (
          <p className="kv-error" role="alert">
            Memories could not be loaded: {loadError}{' '}
            <button type="button" className="btn btn--ghost" onClick={load}>
              Try again
            </button>
          </p>
        )}
        <ActionError message={deleteError} />
        {sessions === null && !loadError && <p className="view__note">Loading memories…</p>}
        {sessions?.length === 0 && (
          <p className="view__note">No memories yet. Save a chat “to My Mind” to keep it here.</p>
        )}
        {sessions && sessions.length > 0 && shown.length === 0 && (
          <p className="view__note">No memory matches “{query.trim()}”.</p>
        )}
        {shown.length > 0 && (
          <ul className="kv-list" aria-label="Memory sessions">
            {shown.map((s) => (
              <li key={s.id} className={s.id === openId ? 'kv-row is-selected' : 'kv-row'}>
                <button
                  type="button"
                  className="kv-row__main"
                  aria-pressed={s.id === openId}
                  onClick={() => open(s)}
                >
                  <Icon name="mind" size={16} />
                  <span className="kv-row__text">
                    <span className="kv-row__name">
                      {s.title}
                      {s.pinned ? ' (pinned)' : ''}
                    </span>
                    <span className="kv-row__sub">
                      {`${s.eventCount} events · ${when(s.updatedAt)}`}
                    </span>
                  </span>
                </button>
                <button
                  type="button"
                  className="btn btn--ghost btn--icon"
                  aria-label={`Delete memory ${s.title}`}
                  title="Delete"
                  onClick={() => setConfirm(s)}
                >
                  <Icon name="trash" size={16} />
                </button>
              </li>
            ))}
          </ul>
        )}
      </div>
      <div className="kv-split__detail" aria-live="polite">
        {openId && !detail && !detailError && <p className="view__note">Loading memory…</p>}
        {detailError && (
          <p className="kv-error" role="alert">
            This memory could not be opened: {detailError}
          </p>
        )}
        {detail && (
          <article className="kv-card" aria-labelledby="memory-detail-title">
            <h3 id="memory-detail-title" className="kv-subtitle">
              {detail.title}
            </h3>
            <p>{detail.summary || <span className="view__note">No summary yet.</span>}</p>
            {detail.events.length > 0 && (
              <ol className="kv-events" aria-label="Events">
                {detail.events.map((ev) => (
                  <li key={ev.id}>
                    <span className="kv-mono">{ev.type}</span> {eventText(ev.payload)}{' '}
                    <span className="kv-row__aside">{when(ev.ts)}</span>
                  </li>
                ))}
              </ol>
            )}
          </article>
        )}
        {!openId && sessions && sessions.length > 0 && (
          <p className="view__note">Open a memory to read its summary and events.</p>
        )}
      </div>
      <ConfirmDialog
        open={confirm !== null}
        title="Delete this memory?"
        message={confirm ? `“${confirm.title}” and its events are removed from your Mind.` : ''}
        confirmLabel="Delete"
        tone="danger"
        onConfirm={() => confirm && void remove(confirm)}
        onClose={() => setConfirm(null)}
      />
    </div>
  );
}

import { useCallback, useEffect, useRef, useState } from 'react';
import type { Client, NoteSummary } from '../../api';
import { Icon } from '../../kit';
import { Markdown } from '../markdown';

export interface SessionNotesBodyProps {
  client: Pick<Client, 'sessionNote' | 'deleteSessionNote'>;
  chatId: string;
  notes: NoteSummary[];
  listError: string | null;
  /** Collapsed: nothing is drawn, but the open note and its state are kept. */
  collapsed: boolean;
  /** A note was deleted; the panel drops its row from the list of that chat. */
  onDeleted: (chatId: string, name: string) => void;
}

/** How long the new tab gets to load the note before its temporary address is revoked. */
export const NOTE_URL_REVOKE_MS = 60_000;

const messageOr = (e: unknown, fallback: string) =>
  e instanceof Error && e.message ? e.message : fallback;

interface OpenNote {
  chatId: string;
  name: string;
}

/** Opens Markdown in a new tab without a reference back to this page. */
export function openMarkdownInNewTab(content: string, revokeAfterMs = NOTE_URL_REVOKE_MS): void {
  const url = URL.createObjectURL(new Blob([content], { type: 'text/markdown;charset=utf-8' }));
  window.open(url, '_blank', 'noopener');
  // A tab opened with "noopener" hands back no handle to watch its load, so the
  // address is kept long enough for that tab to read it.
  setTimeout(() => URL.revokeObjectURL(url), revokeAfterMs);
}

/** The open panel: the list, the reader and the two-click delete. */
export function SessionNotesBody({
  client,
  chatId,
  notes,
  listError,
  collapsed,
  onDeleted,
}: SessionNotesBodyProps) {
  const [open, setOpen] = useState<OpenNote | null>(null);
  const [content, setContent] = useState('');
  const [loading, setLoading] = useState(false);
  const [readerError, setReaderError] = useState<string | null>(null);
  const [confirming, setConfirming] = useState(false);
  const [deleting, setDeleting] = useState(false);
  // The delete controls swap in place; keep the keyboard focus on the one that replaced it.
  const confirmRef = useRef<HTMLButtonElement>(null);
  const trashRef = useRef<HTMLButtonElement>(null);
  const focusAfterSwap = useRef<'confirm' | 'trash' | null>(null);
  useEffect(() => {
    const want = focusAfterSwap.current;
    focusAfterSwap.current = null;
    if (want === 'confirm') confirmRef.current?.focus();
    else if (want === 'trash') trashRef.current?.focus();
  }, [confirming]);
  const noteSeq = useRef(0);

  const read = useCallback(
    (note: OpenNote) => {
      const seq = ++noteSeq.current;
      setOpen(note);
      setContent('');
      setReaderError(null);
      setConfirming(false);
      setLoading(true);
      client.sessionNote(note.chatId, note.name).then(
        (n) => {
          if (seq !== noteSeq.current) return;
          setContent(n.content ?? '');
          setLoading(false);
        },
        (e: unknown) => {
          if (seq !== noteSeq.current) return;
          setReaderError(messageOr(e, 'failed to load note'));
          setLoading(false);
        },
      );
    },
    [client],
  );

  const close = () => {
    noteSeq.current++;
    setOpen(null);
    setContent('');
    setReaderError(null);
    setLoading(false);
    setConfirming(false);
  };

  const remove = async () => {
    if (!open) return;
    setDeleting(true);
    const seq = noteSeq.current;
    try {
      await client.deleteSessionNote(open.chatId, open.name);
      onDeleted(open.chatId, open.name);
      // Another note opened meanwhile stays open.
      if (seq === noteSeq.current) close();
    } catch (e) {
      if (seq === noteSeq.current) setReaderError(messageOr(e, 'failed to delete note'));
    } finally {
      setDeleting(false);
      setConfirming(false);
    }
  };

  if (collapsed) return null;
  return (
    <div className="notes-panel__body">
      {listError && <p className="muted">{listError}</p>}
      {notes.length === 0 ? (
        <p className="notes-panel__empty">No notes yet for this chat.</p>
      ) : (
        <ul className="notes-panel__list">
          {notes.map((n) => {
            const active = open?.name === n.name && open.chatId === chatId;
            return (
              <li key={n.name}>
                <button
                  type="button"
                  className={`notes-panel__row${active ? ' is-active' : ''}`}
                  aria-current={active ? 'true' : undefined}
                  onClick={() => read({ chatId, name: n.name })}
                >
                  <span className="notes-panel__name">{n.name}</span>
                  {n.category && <span className="chip chip--small">{n.category}</span>}
                  {n.summary && <span className="muted">{n.summary}</span>}
                </button>
              </li>
            );
          })}
        </ul>
      )}
      {open && (
        <div className="notes-panel__reader">
          <div className="notes-panel__bar">
            <strong>{open.name}</strong>
            <button
              type="button"
              className="btn btn--ghost"
              title="Reload note"
              onClick={() => read(open)}
            >
              Refresh
            </button>
            <button
              type="button"
              className="btn btn--ghost"
              title="Open in new tab"
              disabled={content === ''}
              onClick={() => openMarkdownInNewTab(content)}
            >
              Open
            </button>
            {confirming ? (
              <>
                <button
                  ref={confirmRef}
                  type="button"
                  className="btn btn--danger"
                  title="Delete this note permanently"
                  disabled={deleting}
                  onClick={() => void remove()}
                >
                  {deleting ? 'Deleting…' : 'Confirm delete'}
                </button>
                <button
                  type="button"
                  className="btn btn--ghost"
                  disabled={deleting}
                  onClick={() => {
                    focusAfterSwap.current = 'trash';
                    setConfirming(false);
                  }}
                >
                  Cancel
                </button>
              </>
            ) : (
              <button
                ref={trashRef}
                type="button"
                className="btn btn--ghost btn--icon"
                aria-label="Delete note"
                title="Delete note"
                onClick={() => {
                  focusAfterSwap.current = 'confirm';
                  setConfirming(true);
                }}
              >
                <Icon name="trash" size={14} />
              </button>
            )}
            <button
              type="button"
              className="btn btn--ghost btn--icon"
              aria-label="Close note"
              title="Close note"
              onClick={close}
            >
              <Icon name="close" size={14} />
            </button>
          </div>
          <div className="notes-panel__content">
            {loading ? (
              <p className="muted">Loading note…</p>
            ) : readerError ? (
              <>
                <p role="alert">{readerError}</p>
                <button type="button" className="btn" onClick={() => read(open)}>
                  Retry
                </button>
              </>
            ) : (
              <Markdown text={content} />
            )}
          </div>
        </div>
      )}
    </div>
  );
}

import { useCallback, useEffect, useRef, useState } from 'react';
import type { Client, NoteSummary } from '../../api';
import { Icon, OnDemand } from '../../kit';
import { lazyPart } from '../../kit/lazyPart';

export interface SessionNotesPanelProps {
  client: Pick<Client, 'sessionNotes' | 'sessionNote' | 'deleteSessionNote'>;
  chatId: string;
  /** Changes each time a reply of the active chat completes. */
  turnCount?: number;
}

// The list and the reader load when the panel is first opened; hover and focus on its
// head start the load early.
const SessionNotesBody = lazyPart(() =>
  import('./SessionNotesBody').then((m) => m.SessionNotesBody),
);

const messageOr = (e: unknown, fallback: string) =>
  e instanceof Error && e.message ? e.message : fallback;

/** The active chat's notebook: list, reader and two-click delete. */
export function SessionNotesPanel({ client, chatId, turnCount = 0 }: SessionNotesPanelProps) {
  const [notes, setNotes] = useState<NoteSummary[]>([]);
  const [collapsed, setCollapsed] = useState(true);
  // Once opened the body stays mounted (drawing nothing while collapsed), so an open note
  // survives collapsing the panel.
  const [opened, setOpened] = useState(false);
  const [listError, setListError] = useState<string | null>(null);
  const listSeq = useRef(0);
  // The chat whose rows are listed: a failed read keeps only that chat's own rows.
  const listedFor = useRef('');

  useEffect(() => {
    const seq = ++listSeq.current;
    if (!chatId) {
      listedFor.current = '';
      setNotes([]);
      return;
    }
    client.sessionNotes(chatId).then(
      (list) => {
        if (seq !== listSeq.current) return;
        listedFor.current = chatId;
        setNotes(list);
        setListError(null);
      },
      (e: unknown) => {
        if (seq !== listSeq.current) return;
        if (listedFor.current !== chatId) {
          listedFor.current = chatId;
          setNotes([]);
        }
        setListError(messageOr(e, 'notes unavailable'));
      },
    );
  }, [client, chatId, turnCount]);

  // The list shown may belong to another chat by now; drop the row only from its own.
  const onDeleted = useCallback((noteChatId: string, name: string) => {
    if (noteChatId === listedFor.current) setNotes((list) => list.filter((n) => n.name !== name));
  }, []);

  return (
    <section className="notes-panel" aria-label="session notes">
      <button
        type="button"
        className="notes-panel__head"
        aria-expanded={!collapsed}
        onPointerEnter={SessionNotesBody.preload}
        onFocus={SessionNotesBody.preload}
        onClick={() => {
          setOpened(true);
          setCollapsed((c) => !c);
        }}
      >
        <Icon name={collapsed ? 'caret-right' : 'caret-down'} size={12} />
        Session notes ({notes.length})
      </button>
      {opened && (
        <OnDemand label="Session notes">
          <SessionNotesBody
            client={client}
            chatId={chatId}
            notes={notes}
            listError={listError}
            collapsed={collapsed}
            onDeleted={onDeleted}
          />
        </OnDemand>
      )}
    </section>
  );
}

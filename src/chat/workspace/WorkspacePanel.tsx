import { useEffect, useId, useRef, useState, type KeyboardEvent } from 'react';
import type { ChatTree } from '../../api';
import { ConfirmDialog, Icon, useOptionalToast } from '../../kit';
import {
  defaultCollapsed,
  groupChatsByRecency,
  readGroupOverrides,
  writeGroupOverrides,
} from './groups';

export interface WorkspacePanelProps {
  tree: ChatTree;
  activeWorkspaceId: string;
  activeChatId: string;
  onSelectWorkspace: (workspaceId: string) => void;
  onCreateWorkspace: () => void;
  onRenameWorkspace: (workspaceId: string, name: string) => void;
  onDeleteWorkspace: (workspaceId: string) => void;
  onSelectChat: (chatId: string) => void;
  onCreateChat: () => void;
  onRenameChat: (chatId: string, title: string) => void;
  onDeleteChat: (chatId: string) => void;
  isChatStreaming?: (chatId: string) => boolean;
  hasChatNewActivity?: (chatId: string) => boolean;
  onChatSeen?: (chatId: string) => void;
}

type PendingDelete =
  | { kind: 'chat'; id: string; title: string }
  | { kind: 'workspace'; id: string; name: string; chatCount: number }
  | null;

function RenameField({
  label,
  draft,
  setDraft,
  onCommit,
  onCancel,
}: {
  label: string;
  draft: string;
  setDraft: (s: string) => void;
  onCommit: (byKey: boolean) => void;
  onCancel: () => void;
}) {
  const ref = useRef<HTMLInputElement>(null);
  useEffect(() => {
    ref.current?.focus();
    ref.current?.select();
  }, []);
  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      onCommit(true);
    } else if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      onCancel();
    }
  };
  return (
    <input
      ref={ref}
      className="ws-panel__rename"
      aria-label={label}
      value={draft}
      onChange={(e) => setDraft(e.target.value)}
      onKeyDown={onKeyDown}
      onBlur={() => onCommit(false)}
    />
  );
}

export function WorkspacePanel(props: WorkspacePanelProps) {
  const { tree, activeWorkspaceId, activeChatId, isChatStreaming, hasChatNewActivity, onChatSeen } =
    props;
  const ws = tree.workspaces.find((w) => w.id === activeWorkspaceId) ?? tree.workspaces[0];
  const wsId = ws?.id ?? '';
  const [editing, setEditing] = useState<string | null>(null);
  const [draft, setDraft] = useState('');
  const [pendingDelete, setPendingDelete] = useState<PendingDelete>(null);
  const [overrides, setOverrides] = useState<{ wsId: string; map: Record<string, boolean> }>(
    () => ({
      wsId,
      map: readGroupOverrides(wsId),
    }),
  );
  const toast = useOptionalToast();
  const selectId = useId();
  // Committing on blur after Enter or Escape must not rename a second time.
  const editDone = useRef(false);
  // Enter or Escape removes the focused field; the focus then goes back to its row.
  const refocus = useRef<string | null>(null);
  const chatButtons = useRef(new Map<string, HTMLButtonElement>());
  useEffect(() => {
    const key = refocus.current;
    if (editing !== null || key === null) return;
    refocus.current = null;
    const el = key.startsWith('ws:')
      ? document.getElementById(selectId)
      : chatButtons.current.get(key.slice(5));
    el?.focus();
  }, [editing, selectId]);

  const map = overrides.wsId === wsId ? overrides.map : readGroupOverrides(wsId);
  useEffect(() => {
    if (overrides.wsId !== wsId) setOverrides({ wsId, map: readGroupOverrides(wsId) });
  }, [wsId, overrides.wsId]);

  if (!ws) return null;

  const startEdit = (key: string, current: string) => {
    editDone.current = false;
    setEditing(key);
    setDraft(current);
  };
  const endEdit = (commit: boolean, byKey: boolean) => {
    if (editDone.current || !editing) return;
    editDone.current = true;
    if (byKey) refocus.current = editing;
    const name = draft.trim();
    if (commit && name) {
      if (editing.startsWith('ws:')) props.onRenameWorkspace(editing.slice(3), name);
      else props.onRenameChat(editing.slice(5), name);
    }
    setEditing(null);
    setDraft('');
  };

  const groups = groupChatsByRecency(ws.chats, Date.now());
  const isOpen = (key: string, hasActive: boolean) =>
    hasActive ||
    (Object.prototype.hasOwnProperty.call(map, key) ? map[key]! : !defaultCollapsed(key));
  const toggle = (key: string, shownOpen: boolean) => {
    const next = { ...map, [key]: !shownOpen };
    setOverrides({ wsId, map: next });
    writeGroupOverrides(wsId, next);
  };

  const confirmDelete = () => {
    if (!pendingDelete) return;
    if (pendingDelete.kind === 'workspace') {
      props.onDeleteWorkspace(pendingDelete.id);
      toast?.push({ variant: 'success', text: `Workspace "${pendingDelete.name}" deleted` });
    } else {
      props.onDeleteChat(pendingDelete.id);
      toast?.push({ variant: 'success', text: `Chat "${pendingDelete.title}" deleted` });
    }
  };

  let deleteTitle = '';
  let deleteMessage = '';
  if (pendingDelete?.kind === 'workspace') {
    deleteTitle = 'Delete workspace?';
    const n = pendingDelete.chatCount;
    deleteMessage =
      n > 0
        ? `Delete workspace "${pendingDelete.name}" and its ${n} chat${n > 1 ? 's' : ''}? This cannot be undone.`
        : `Delete workspace "${pendingDelete.name}"?`;
  } else if (pendingDelete?.kind === 'chat') {
    deleteTitle = 'Delete chat?';
    deleteMessage = `Delete chat "${pendingDelete.title}"? This cannot be undone.`;
  }

  return (
    <section className="ws-panel" aria-label="Workspaces">
      <div className="ws-panel__bar">
        {editing === `ws:${ws.id}` ? (
          <RenameField
            label="Workspace name"
            draft={draft}
            setDraft={setDraft}
            onCommit={(byKey) => endEdit(true, byKey)}
            onCancel={() => endEdit(false, true)}
          />
        ) : (
          <>
            <label className="visually-hidden" htmlFor={selectId}>
              Workspace
            </label>
            <select
              id={selectId}
              className="ws-panel__select"
              value={ws.id}
              onChange={(e) => props.onSelectWorkspace(e.target.value)}
            >
              {tree.workspaces.map((w) => (
                <option key={w.id} value={w.id}>
                  {w.name}
                </option>
              ))}
            </select>
            <button
              type="button"
              className="btn btn--ghost btn--icon"
              title="Rename workspace"
              aria-label="Rename workspace"
              onClick={() => startEdit(`ws:${ws.id}`, ws.name)}
            >
              <Icon name="edit" size={14} />
            </button>
            <button
              type="button"
              className="btn btn--ghost btn--icon"
              title="Delete workspace"
              aria-label={`Delete workspace ${ws.name}`}
              onClick={() =>
                setPendingDelete({
                  kind: 'workspace',
                  id: ws.id,
                  name: ws.name,
                  chatCount: ws.chats.length,
                })
              }
            >
              <Icon name="trash" size={14} />
            </button>
            <button
              type="button"
              className="btn btn--ghost btn--icon"
              title="New workspace"
              aria-label="New workspace"
              onClick={() => props.onCreateWorkspace()}
            >
              <Icon name="plus" size={14} />
            </button>
          </>
        )}
      </div>

      <div className="ws-panel__groups">
        {groups.map((g) => {
          const open = isOpen(
            g.key,
            g.chats.some((c) => c.id === activeChatId),
          );
          const listId = `ws-group-${ws.id}-${g.key}`;
          return (
            <div key={g.key} className="ws-panel__group">
              <button
                type="button"
                className="ws-panel__group-head"
                title={g.label}
                aria-expanded={open}
                aria-controls={open ? listId : undefined}
                onClick={() => toggle(g.key, open)}
              >
                <Icon name={open ? 'caret-down' : 'caret-right'} size={12} />
                <span>{g.label}</span>
                <span className="ws-panel__count"> · {g.chats.length}</span>
              </button>
              {open && (
                <ul id={listId} className="ws-panel__chats">
                  {g.chats.map((c) => {
                    const active = c.id === activeChatId;
                    const streaming = isChatStreaming?.(c.id) ?? false;
                    const fresh = !streaming && (hasChatNewActivity?.(c.id) ?? false);
                    const key = `chat:${c.id}`;
                    return (
                      <li key={c.id} className={`ws-panel__chat${active ? ' is-active' : ''}`}>
                        {editing === key ? (
                          <RenameField
                            label="Chat title"
                            draft={draft}
                            setDraft={setDraft}
                            onCommit={(byKey) => endEdit(true, byKey)}
                            onCancel={() => endEdit(false, true)}
                          />
                        ) : (
                          <>
                            <button
                              type="button"
                              className="ws-panel__chat-open"
                              ref={(el) => {
                                if (el) chatButtons.current.set(c.id, el);
                                else chatButtons.current.delete(c.id);
                              }}
                              title={c.title}
                              aria-current={active ? 'true' : undefined}
                              onClick={() => {
                                onChatSeen?.(c.id);
                                props.onSelectChat(c.id);
                              }}
                              onDoubleClick={() => startEdit(key, c.title)}
                            >
                              <span className="ws-panel__caret" aria-hidden="true">
                                ›
                              </span>
                              <span className="ws-panel__title">{c.title}</span>
                              {streaming && (
                                <span
                                  className="ws-panel__dot ws-panel__dot--working"
                                  role="img"
                                  aria-label="generating"
                                />
                              )}
                              {fresh && (
                                <span
                                  className="ws-panel__dot ws-panel__dot--new"
                                  role="img"
                                  aria-label="new activity"
                                />
                              )}
                            </button>
                            <button
                              type="button"
                              className="btn btn--ghost btn--icon"
                              title="Rename chat"
                              aria-label={`Rename chat ${c.title}`}
                              onClick={() => startEdit(key, c.title)}
                            >
                              <Icon name="edit" size={12} />
                            </button>
                            <button
                              type="button"
                              className="btn btn--ghost btn--icon"
                              title="Delete chat"
                              aria-label={`Delete chat ${c.title}`}
                              onClick={() =>
                                setPendingDelete({ kind: 'chat', id: c.id, title: c.title })
                              }
                            >
                              <Icon name="trash" size={12} />
                            </button>
                          </>
                        )}
                      </li>
                    );
                  })}
                </ul>
              )}
            </div>
          );
        })}
      </div>

      <button
        type="button"
        className="btn btn--ghost ws-panel__new-chat"
        onClick={() => props.onCreateChat()}
      >
        + New chat
      </button>

      <ConfirmDialog
        open={pendingDelete !== null}
        title={deleteTitle}
        message={deleteMessage}
        confirmLabel="Delete"
        cancelLabel="Cancel"
        tone="danger"
        onConfirm={confirmDelete}
        onClose={() => setPendingDelete(null)}
      />
    </section>
  );
}

/**
 * Pure operations of the root on the chat tree. Each returns a new tree, or the
 * very same tree when nothing changes, so an unchanged tree is never saved.
 */
import type { Chat, ChatTree, ChatWorkspace } from '../api';
import { DEFAULT_CHAT_TITLE, newChatID, newWorkspaceID } from '../chatTree';

export const NEW_WORKSPACE_NAME = 'New workspace';

export type ChatListField = 'skillIds' | 'agentIds' | 'systemIds' | 'connectorIds';

export function newChat(now: string): Chat {
  return { id: newChatID(), title: DEFAULT_CHAT_TITLE, turns: [], createdAt: now, updatedAt: now };
}

function chatTime(c: Chat): number {
  const t = Date.parse(c.updatedAt ?? c.createdAt ?? '');
  return Number.isNaN(t) ? 0 : t;
}

function newestChat(chats: readonly Chat[]): Chat | undefined {
  let best: Chat | undefined;
  for (const c of chats) if (!best || chatTime(c) > chatTime(best)) best = c;
  return best;
}

/** The workspace named active, else the first. */
export function activeWorkspace(tree: ChatTree | null | undefined): ChatWorkspace | undefined {
  if (!tree) return undefined;
  return tree.workspaces.find((w) => w.id === tree.activeWorkspaceId) ?? tree.workspaces[0];
}

/** The active chat, looked up in the active workspace only. */
export function activeChat(tree: ChatTree | null | undefined): Chat | undefined {
  const ws = activeWorkspace(tree);
  return ws?.chats.find((c) => c.id === tree?.activeChatId);
}

export function workspaceOfChat(tree: ChatTree, chatId: string): ChatWorkspace | undefined {
  return tree.workspaces.find((w) => w.chats.some((c) => c.id === chatId));
}

/** Applies `fn` to one chat; a changed chat bumps its and its workspace's `updatedAt`. */
export function updateChat(tree: ChatTree, chatId: string, fn: (chat: Chat) => Chat, now: string) {
  let changed = false;
  const workspaces = tree.workspaces.map((ws) => {
    const i = ws.chats.findIndex((c) => c.id === chatId);
    if (i < 0) return ws;
    const before = ws.chats[i] as Chat;
    const after = fn(before);
    if (after === before) return ws;
    changed = true;
    const chats = ws.chats.slice();
    chats[i] = { ...after, updatedAt: now };
    return { ...ws, chats, updatedAt: now };
  });
  return changed ? { ...tree, workspaces } : tree;
}

function sameList(a: readonly string[] | undefined, b: readonly string[]): boolean {
  const x = a ?? [];
  return x.length === b.length && x.every((v, i) => v === b[i]);
}

/** Writes one attachment list onto a chat; an empty list is stored as absent. */
export function setChatList(
  tree: ChatTree,
  chatId: string,
  field: ChatListField,
  list: readonly string[],
  now: string,
): ChatTree {
  return updateChat(
    tree,
    chatId,
    (chat) => {
      if (sameList(chat[field], list)) return chat;
      const next: Chat = { ...chat };
      if (list.length === 0) delete next[field];
      else next[field] = [...list];
      return next;
    },
    now,
  );
}

/** Adds the id when absent, removes it when present. */
export function toggleId(list: readonly string[], id: string): string[] {
  return list.includes(id) ? list.filter((x) => x !== id) : [...list, id];
}

export function selectChat(tree: ChatTree, chatId: string): ChatTree {
  const ws = workspaceOfChat(tree, chatId);
  if (!ws) return tree;
  if (tree.activeChatId === chatId && tree.activeWorkspaceId === ws.id) return tree;
  return { ...tree, activeWorkspaceId: ws.id, activeChatId: chatId };
}

/** Switches workspace and opens its most recent chat. */
export function selectWorkspace(tree: ChatTree, workspaceId: string): ChatTree {
  const ws = tree.workspaces.find((w) => w.id === workspaceId);
  if (!ws || tree.activeWorkspaceId === workspaceId) return tree;
  return { ...tree, activeWorkspaceId: ws.id, activeChatId: newestChat(ws.chats)?.id ?? '' };
}

export function createWorkspace(tree: ChatTree, now: string): ChatTree {
  const chat = newChat(now);
  const ws: ChatWorkspace = {
    id: newWorkspaceID(),
    name: NEW_WORKSPACE_NAME,
    chats: [chat],
    createdAt: now,
    updatedAt: now,
  };
  return { workspaces: [...tree.workspaces, ws], activeWorkspaceId: ws.id, activeChatId: chat.id };
}

/** A new chat at the top of the active workspace, made active. */
export function createChat(tree: ChatTree, now: string): ChatTree {
  const ws = activeWorkspace(tree);
  if (!ws) return tree;
  const chat = newChat(now);
  return {
    ...tree,
    workspaces: tree.workspaces.map((w) =>
      w.id === ws.id ? { ...w, chats: [chat, ...w.chats], updatedAt: now } : w,
    ),
    activeWorkspaceId: ws.id,
    activeChatId: chat.id,
  };
}

export function renameWorkspace(tree: ChatTree, workspaceId: string, name: string, now: string) {
  const clean = name.trim();
  const ws = tree.workspaces.find((w) => w.id === workspaceId);
  if (!ws || !clean || ws.name === clean) return tree;
  return {
    ...tree,
    workspaces: tree.workspaces.map((w) => (w === ws ? { ...w, name: clean, updatedAt: now } : w)),
  };
}

export function renameChat(tree: ChatTree, chatId: string, title: string, now: string): ChatTree {
  const clean = title.trim();
  if (!clean) return tree;
  return updateChat(tree, chatId, (c) => (c.title === clean ? c : { ...c, title: clean }), now);
}

/**
 * Removes a chat. When it was active the workspace's most recent remaining chat
 * takes over; a workspace left empty gets a fresh chat so there is always one to show.
 */
export function deleteChat(tree: ChatTree, chatId: string, now: string): ChatTree {
  const ws = workspaceOfChat(tree, chatId);
  if (!ws) return tree;
  let chats = ws.chats.filter((c) => c.id !== chatId);
  if (chats.length === 0) chats = [newChat(now)];
  const nextWs = { ...ws, chats, updatedAt: now };
  const wasActive = tree.activeChatId === chatId;
  return {
    ...tree,
    workspaces: tree.workspaces.map((w) => (w === ws ? nextWs : w)),
    activeChatId: wasActive ? (newestChat(chats)?.id ?? '') : tree.activeChatId,
  };
}

/**
 * Removes a workspace and reports the ids of its chats (their replies must be
 * cancelled). Answers an empty tree when it was the last one; the root re-seeds it.
 */
export function deleteWorkspace(tree: ChatTree, workspaceId: string) {
  const ws = tree.workspaces.find((w) => w.id === workspaceId);
  if (!ws) return { tree, removedChatIds: [] as string[] };
  const workspaces = tree.workspaces.filter((w) => w !== ws);
  const removedChatIds = ws.chats.map((c) => c.id);
  if (
    tree.activeWorkspaceId !== workspaceId &&
    workspaces.some((w) => w.id === tree.activeWorkspaceId)
  ) {
    return { tree: { ...tree, workspaces }, removedChatIds };
  }
  const next = workspaces[0];
  return {
    tree: {
      workspaces,
      activeWorkspaceId: next?.id ?? '',
      activeChatId: next ? (newestChat(next.chats)?.id ?? '') : '',
    },
    removedChatIds,
  };
}

import type { Chat, ChatTree, ChatTurn } from '../../api';

export const NEW_CHAT_TITLE = 'New chat';
export const TITLE_MAX = 48;

export function deriveChatTitle(chat: Pick<Chat, 'title'>, turns: readonly ChatTurn[]): string {
  if (chat.title !== NEW_CHAT_TITLE) return chat.title;
  const first = turns.find((t) => t.role === 'user' && t.content.trim() !== '');
  if (!first) return chat.title;
  const title = first.content.trim().replace(/\s+/g, ' ');
  return title.length > TITLE_MAX ? `${title.slice(0, TITLE_MAX)}…` : title;
}

/**
 * Puts `turns` into the chat with that id (in any workspace). A missing chat, or
 * the very list it already holds, gives back the same tree so nothing is saved.
 */
export function replaceChatTurns(
  tree: ChatTree,
  chatId: string,
  turns: ChatTurn[],
  now = new Date(),
): ChatTree {
  for (let wi = 0; wi < tree.workspaces.length; wi++) {
    const ws = tree.workspaces[wi]!;
    const ci = ws.chats.findIndex((c) => c.id === chatId);
    if (ci === -1) continue;
    const chat = ws.chats[ci]!;
    if (chat.turns === turns) return tree;
    const stamp = now.toISOString();
    const chats = ws.chats.slice();
    chats[ci] = { ...chat, turns, title: deriveChatTitle(chat, turns), updatedAt: stamp };
    const workspaces = tree.workspaces.slice();
    workspaces[wi] = { ...ws, chats, updatedAt: stamp };
    return { ...tree, workspaces };
  }
  return tree;
}

/** A reply cut off by a crash or a reload reads back as stopped, never as working. */
export function scrubPendingTurns(tree: ChatTree): ChatTree {
  let changedWs = false;
  const workspaces = tree.workspaces.map((ws) => {
    let changedChat = false;
    const chats = ws.chats.map((chat) => {
      if (!chat.turns?.some((t) => t.pending)) return chat;
      changedChat = true;
      return {
        ...chat,
        turns: chat.turns.map((t) => (t.pending ? { ...t, pending: false, stopped: true } : t)),
      };
    });
    if (!changedChat) return ws;
    changedWs = true;
    return { ...ws, chats };
  });
  return changedWs ? { ...tree, workspaces } : tree;
}

/** Every chat id of a workspace: the root disposes their streams when it deletes the workspace. */
export function chatIdsOfWorkspace(tree: ChatTree | null, workspaceId: string): string[] {
  return tree?.workspaces.find((w) => w.id === workspaceId)?.chats.map((c) => c.id) ?? [];
}

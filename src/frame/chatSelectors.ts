/**
 * Slices of the chat tree that the parts of the frame read. Each returns a part of
 * the tree itself (same identity while that part is untouched) or a primitive, so a
 * streaming write to one chat's turns changes only the slices that show those turns.
 */
import type { Chat, ChatTree, ChatTurn } from '../api';
import { prefixFold } from '../kit';
import { activeChat, activeWorkspace } from './chatTreeOps';

const NO_TURNS: ChatTurn[] = [];
const NO_IDS: string[] = [];

export const chatsLoaded = (tree: ChatTree | null): boolean => tree !== null;
export const activeChatIdOf = (tree: ChatTree | null): string => activeChat(tree)?.id ?? '';
export const activeWorkspaceIdOf = (tree: ChatTree | null): string =>
  activeWorkspace(tree)?.id ?? '';

export function turnsOf(tree: ChatTree | null, chatId: string): ChatTurn[] {
  const chat = activeChat(tree);
  return chat && chat.id === chatId ? (chat.turns ?? NO_TURNS) : NO_TURNS;
}

export interface ChatLists {
  skillIds: string[];
  agentIds: string[];
  connectorIds: string[];
  systemIds: string[];
}

/** The active chat's attachment lists; absent lists read as one shared empty list. */
export function activeListsOf(tree: ChatTree | null): ChatLists {
  const c = activeChat(tree);
  return {
    skillIds: c?.skillIds ?? NO_IDS,
    agentIds: c?.agentIds ?? NO_IDS,
    connectorIds: c?.connectorIds ?? NO_IDS,
    systemIds: c?.systemIds ?? NO_IDS,
  };
}

export const sameLists = (a: ChatLists, b: ChatLists): boolean =>
  a.skillIds === b.skillIds &&
  a.agentIds === b.agentIds &&
  a.connectorIds === b.connectorIds &&
  a.systemIds === b.systemIds;

// Kept per prefix of the turns, so a streaming reply does not count a long chat again.
const countCompleted = prefixFold<ChatTurn, number>(
  (n, t) => (t.role === 'assistant' && !t.pending ? n + 1 : n),
  0,
);

/** Changes each time a reply of the active chat completes (the session notes reload on it). */
export function completedReplies(tree: ChatTree | null): number {
  return countCompleted(activeChat(tree)?.turns ?? NO_TURNS);
}

export const wholeTree = (tree: ChatTree | null): ChatTree | null => tree;

function chatTime(c: Chat): number {
  const t = Date.parse(c.updatedAt ?? c.createdAt ?? '');
  return Number.isNaN(t) ? 0 : t;
}

function dayOf(ms: number): number {
  const d = new Date(ms);
  return d.getFullYear() * 10000 + d.getMonth() * 100 + d.getDate();
}

function newestIndex(chats: readonly Chat[]): number {
  let best = -1;
  let bestT = -Infinity;
  chats.forEach((c, i) => {
    const t = chatTime(c);
    if (t > bestT) {
      best = i;
      bestT = t;
    }
  });
  return best;
}

/**
 * Whether the workspace panel would show two trees alike: the same workspaces and
 * chats with the same names, and chat times that group and order the same. A reply
 * writing into the newest chat moves only that chat's time within the same day, so
 * the panel is not redrawn for it.
 */
export function samePanelTree(a: ChatTree | null, b: ChatTree | null): boolean {
  if (a === b) return true;
  if (!a || !b || a.workspaces.length !== b.workspaces.length) return false;
  for (let i = 0; i < a.workspaces.length; i++) {
    const x = a.workspaces[i]!;
    const y = b.workspaces[i]!;
    if (x === y) continue;
    if (x.id !== y.id || x.name !== y.name || x.chats.length !== y.chats.length) return false;
    let newest: [number, number] | null = null;
    for (let j = 0; j < x.chats.length; j++) {
      const c = x.chats[j]!;
      const d = y.chats[j]!;
      if (c === d) continue;
      if (c.id !== d.id || c.title !== d.title) return false;
      const tc = chatTime(c);
      const td = chatTime(d);
      if (tc === td) continue;
      newest ??= [newestIndex(x.chats), newestIndex(y.chats)];
      if (newest[0] !== j || newest[1] !== j || dayOf(tc) !== dayOf(td)) return false;
    }
  }
  return true;
}

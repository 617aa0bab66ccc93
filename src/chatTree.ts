// Client-made ids, the first-run chat tree, and the repair of a stored tree.
import type { Chat, ChatTree, ChatTurn, ChatWorkspace } from './api';
import {
  asText,
  isRec,
  normaliseInviteProposal,
  normaliseToolInteraction,
  num,
  strList,
} from './api/normalise';

type Rec = Record<string, unknown>;

function cryptoSource(): Crypto | undefined {
  return (globalThis as { crypto?: Crypto }).crypto;
}

/** n lower-case hex digits per byte pair, from the web view's random source. */
export function randomHex(bytes: number): string {
  const buf = new Uint8Array(bytes);
  const c = cryptoSource();
  if (typeof c?.getRandomValues === 'function') c.getRandomValues(buf);
  else for (let i = 0; i < bytes; i++) buf[i] = Math.floor(Math.random() * 256);
  let out = '';
  for (const b of buf) out += b.toString(16).padStart(2, '0');
  return out;
}

/** n random base-36 characters (ids where the web view offers no UUID source). */
export function base36(n: number): string {
  let out = '';
  while (out.length < n) out += Math.random().toString(36).slice(2);
  return out.slice(0, n);
}

function randomUUID(): string | undefined {
  const c = cryptoSource();
  return typeof c?.randomUUID === 'function' ? c.randomUUID() : undefined;
}

const hexId = (prefix: string) => prefix + randomHex(6);
const shortId = (prefix: string) => prefix + (randomUUID()?.slice(0, 8) ?? base36(8));

export const newWorkspaceID = (): string => hexId('ws-');
export const newChatID = (): string => hexId('chat-');
export const newTurnID = (): string => hexId('t-');
export const newRequestID = (): string => hexId('req-');
export const newProviderID = (): string => shortId('prov-');
export const newModelID = (): string => shortId('mdl-');
export const newHeaderID = (): string => shortId('hdr-');
export const newConnectorID = (): string => shortId('conn-');
export const newParameterID = (): string => shortId('param-');
/** A whole random UUID for SAP system rows; "sys-" and base-36 characters without one. */
export const newSystemID = (): string => randomUUID() ?? 'sys-' + base36(8);
export const newWebSearchProviderID = (): string => 'ws-new-' + base36(6);

export const DEFAULT_WORKSPACE_NAME = 'Workspace';
export const DEFAULT_CHAT_TITLE = 'New chat';

function freshChat(now: string): Chat {
  return { id: newChatID(), title: DEFAULT_CHAT_TITLE, turns: [], createdAt: now, updatedAt: now };
}

/** The first-run tree: one workspace with one empty chat, both active. */
export function seedChatTree(): ChatTree {
  const now = new Date().toISOString();
  const chat = freshChat(now);
  const ws: ChatWorkspace = {
    id: newWorkspaceID(),
    name: DEFAULT_WORKSPACE_NAME,
    chats: [chat],
    createdAt: now,
    updatedAt: now,
  };
  return { workspaces: [ws], activeWorkspaceId: ws.id, activeChatId: chat.id };
}

const isId = (v: unknown): v is string => typeof v === 'string' && v !== '';

/** Structural equality of JSON values; an absent field equals one set to undefined. */
function sameJSON(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (Array.isArray(a)) {
    return Array.isArray(b) && a.length === b.length && a.every((x, i) => sameJSON(x, b[i]));
  }
  if (!isRec(a) || !isRec(b)) return false;
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
  for (const k of keys) if (!sameJSON(a[k], b[k])) return false;
  return true;
}

const optBool = (v: unknown) => (typeof v === 'boolean' ? v : undefined);
const optStr = (v: unknown) => (typeof v === 'string' ? v : undefined);

function tokenFigures<K extends string>(v: unknown, keys: readonly K[]) {
  if (!isRec(v)) return undefined;
  const out = {} as Record<K, number>;
  for (const k of keys) out[k] = num(v[k]);
  return out;
}

const isBool = (v: unknown) => typeof v === 'boolean';
const isStr = (v: unknown) => typeof v === 'string';
/** The fields of a plain text turn, each with the test that it needs no repair. */
const PLAIN_TURN_FIELDS = new Map<string, (v: unknown) => boolean>([
  ['id', isId],
  ['role', isStr],
  ['content', isStr],
  ['pending', isBool],
  ['stopped', isBool],
  ['createdAt', isStr],
  ['error', (v) => typeof v === 'string' && v !== ''],
]);

/**
 * A turn of text and flags only, each in its declared type: what repair would give back
 * unchanged, told without building the repaired copy (a long chat opens with thousands).
 */
function isPlainTurn(raw: Rec): boolean {
  if (typeof raw.content !== 'string') return false;
  for (const k of Object.keys(raw)) if (!PLAIN_TURN_FIELDS.get(k)?.(raw[k])) return false;
  return true;
}

/**
 * A stored turn with every field the transcript reads in its declared type:
 * a wrong-typed field is read as text where text is meant, else dropped, so one
 * bad record never makes a chat unreadable at every start.
 */
function repairTurn(raw: Rec, seen: Set<string>): ChatTurn | undefined {
  if (raw.role !== 'user' && raw.role !== 'assistant') return undefined;
  if (isId(raw.id) && seen.has(raw.id)) return undefined;
  const id = isId(raw.id) ? raw.id : newTurnID();
  seen.add(id);
  if (id === raw.id && isPlainTurn(raw)) return raw as unknown as ChatTurn;
  const plan = isRec(raw.plan)
    ? {
        text: asText(raw.plan.text),
        // An unreadable status offers no action on the plan.
        status: raw.plan.status === 'pending' ? ('pending' as const) : ('approved' as const),
      }
    : undefined;
  const proposal = isRec(raw.invite) ? normaliseInviteProposal(raw.invite.proposal) : undefined;
  const error = raw.error === undefined || raw.error === null ? '' : asText(raw.error);
  const fixed: Rec = {
    ...raw,
    id,
    content: asText(raw.content),
    tools:
      raw.tools === undefined
        ? undefined
        : (Array.isArray(raw.tools) ? raw.tools : [])
            .map(normaliseToolInteraction)
            .filter((t) => t !== undefined),
    pending: optBool(raw.pending),
    stopped: optBool(raw.stopped),
    error: error === '' ? undefined : error,
    createdAt: optStr(raw.createdAt),
    plan,
    invite: proposal ? { proposal, status: 'pending' } : undefined,
    usage: tokenFigures(raw.usage, ['promptTokens', 'completionTokens', 'totalTokens'] as const),
    promptEstimate: tokenFigures(raw.promptEstimate, ['tokens', 'contextWindow'] as const),
  };
  for (const k of Object.keys(fixed)) if (fixed[k] === undefined) delete fixed[k];
  return (sameJSON(raw, fixed) ? raw : fixed) as unknown as ChatTurn;
}

const CHAT_LISTS = ['systemIds', 'skillIds', 'agentIds', 'connectorIds'] as const;

/** The chat record's own fields other than its turns, in their declared types. */
function chatFieldsChanged(raw: Rec, out: Rec): boolean {
  let changed = false;
  for (const k of CHAT_LISTS) {
    const v = raw[k];
    if (v === undefined) continue;
    const fixed = strList(v);
    if (Array.isArray(v) && fixed.length === v.length) continue;
    changed = true;
    if (Array.isArray(v)) out[k] = fixed;
    else delete out[k];
  }
  for (const k of ['createdAt', 'updatedAt'] as const) {
    if (raw[k] === undefined || typeof raw[k] === 'string') continue;
    changed = true;
    delete out[k];
  }
  return changed;
}

function repairChat(raw: Rec, seenChats: Set<string>, now: string): Chat | undefined {
  if (isId(raw.id) && seenChats.has(raw.id)) return undefined;
  const id = isId(raw.id) ? raw.id : newChatID();
  seenChats.add(id);
  let changed = id !== raw.id;
  const title = typeof raw.title === 'string' ? raw.title : asText(raw.title) || DEFAULT_CHAT_TITLE;
  changed ||= title !== raw.title;
  const rawTurns: unknown[] = Array.isArray(raw.turns) ? raw.turns : [];
  changed ||= rawTurns !== raw.turns;
  const seenTurns = new Set<string>();
  const turns: ChatTurn[] = [];
  for (const t of rawTurns) {
    const fixed = isRec(t) ? repairTurn(t, seenTurns) : undefined;
    if (fixed !== t) changed = true;
    if (fixed) turns.push(fixed);
  }
  const chat: Rec = { ...raw, id, title, turns };
  if (chatFieldsChanged(raw, chat)) changed = true;
  if (!changed) return raw as unknown as Chat;
  if (chat.createdAt === undefined) chat.createdAt = now;
  return chat as unknown as Chat;
}

function repairWorkspace(
  raw: Rec,
  seenWs: Set<string>,
  seenChats: Set<string>,
  now: string,
): ChatWorkspace | undefined {
  if (isId(raw.id) && seenWs.has(raw.id)) return undefined;
  const id = isId(raw.id) ? raw.id : newWorkspaceID();
  seenWs.add(id);
  let changed = id !== raw.id;
  const name = typeof raw.name === 'string' ? raw.name : DEFAULT_WORKSPACE_NAME;
  changed ||= name !== raw.name;
  const rawChats: unknown[] = Array.isArray(raw.chats) ? raw.chats : [];
  changed ||= rawChats !== raw.chats;
  const chats: Chat[] = [];
  for (const c of rawChats) {
    const fixed = isRec(c) ? repairChat(c, seenChats, now) : undefined;
    if (fixed !== c) changed = true;
    if (fixed) chats.push(fixed);
  }
  // Every workspace offers at least one chat to open.
  if (chats.length === 0) {
    const chat = freshChat(now);
    seenChats.add(chat.id);
    chats.push(chat);
    changed = true;
  }
  if (!changed) return raw as unknown as ChatWorkspace;
  return { ...raw, id, name, chats } as unknown as ChatWorkspace;
}

/**
 * Makes any stored value a usable tree: non-objects are dropped, lists read as
 * null become empty, duplicate ids are dropped (the first wins), there is at
 * least one workspace and every workspace has a chat, and both active ids
 * resolve. A tree that needs nothing is returned as is.
 */
export function repairChatTree(stored: unknown): ChatTree {
  if (!isRec(stored)) return seedChatTree();
  const now = new Date().toISOString();
  const rawWs: unknown[] = Array.isArray(stored.workspaces) ? stored.workspaces : [];
  let changed = rawWs !== stored.workspaces;
  const seenWs = new Set<string>();
  const seenChats = new Set<string>();
  const workspaces: ChatWorkspace[] = [];
  for (const w of rawWs) {
    const fixed = isRec(w) ? repairWorkspace(w, seenWs, seenChats, now) : undefined;
    if (fixed !== w) changed = true;
    if (fixed) workspaces.push(fixed);
  }
  if (workspaces.length === 0) return seedChatTree();

  const chatHome = (chatId: unknown) =>
    workspaces.find((w) => w.chats.some((c) => c.id === chatId));
  const active =
    workspaces.find((w) => w.id === stored.activeWorkspaceId) ??
    chatHome(stored.activeChatId) ??
    (workspaces[0] as ChatWorkspace);
  const chat = active.chats.find((c) => c.id === stored.activeChatId) ?? (active.chats[0] as Chat);
  changed ||= active.id !== stored.activeWorkspaceId || chat.id !== stored.activeChatId;
  if (!changed) return stored as unknown as ChatTree;
  return { ...stored, workspaces, activeWorkspaceId: active.id, activeChatId: chat.id } as ChatTree;
}

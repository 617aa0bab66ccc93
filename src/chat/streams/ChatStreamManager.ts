import type { ChatEvent, ChatRequest, ChatTree, ChatTurn, Client } from '../../api';
import { isTerminalEvent } from './events';
import { replaceChatTurns } from './tree';

export type TurnsUpdate = ChatTurn[] | ((prev: ChatTurn[]) => ChatTurn[]);
export type TurnsSetter = (next: TurnsUpdate) => void;
export type ChatTreeSetter = (update: (tree: ChatTree | null) => ChatTree | null) => void;

export interface ChatStreamsSnapshot {
  /** Present exactly while that chat generates. */
  streams: Readonly<Record<string, 'running'>>;
  /** Chats that finished a turn while they were not viewed. */
  pendingActivity: Readonly<Record<string, true>>;
}

export interface ChatStreamsApi extends ChatStreamsSnapshot {
  busy: (chatId: string) => boolean;
  hasNewActivity: (chatId: string) => boolean;
  setTurnsFor: (chatId: string) => TurnsSetter;
  streamChat: (
    chatId: string,
    request: ChatRequest,
    onEvent: (e: ChatEvent) => void,
  ) => Promise<string>;
  stop: (chatId: string) => void;
  markSeen: (chatId: string) => void;
  dispose: (chatId: string) => void;
}

export interface ChatStreamDeps {
  client: () => Pick<Client, 'chat'>;
  setChatTree: () => ChatTreeSetter;
}

function abortError(): Error {
  return typeof DOMException === 'function'
    ? new DOMException('The reply was stopped.', 'AbortError')
    : Object.assign(new Error('The reply was stopped.'), { name: 'AbortError' });
}

/**
 * Owns every reply in flight, one abort controller per chat, and the working and
 * new-activity marks. It outlives the chat view, so leaving a chat never stops
 * its reply; a plain class so its state is read through `useSyncExternalStore`.
 */
export class ChatStreamManager {
  private readonly controllers = new Map<string, AbortController>();
  private readonly setters = new Map<string, TurnsSetter>();
  private readonly listeners = new Set<() => void>();
  private snapshot: ChatStreamsSnapshot = { streams: {}, pendingActivity: {} };
  private viewed: string;

  constructor(
    private readonly deps: ChatStreamDeps,
    viewedChatId = '',
  ) {
    this.viewed = viewedChatId;
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  getSnapshot = (): ChatStreamsSnapshot => this.snapshot;

  /** The mirror of the chat the root treats as active. */
  setViewed(chatId: string): void {
    this.viewed = chatId;
  }

  busy = (chatId: string): boolean => this.snapshot.streams[chatId] === 'running';

  hasNewActivity = (chatId: string): boolean => this.snapshot.pendingActivity[chatId] === true;

  setTurnsFor = (chatId: string): TurnsSetter => {
    let setter = this.setters.get(chatId);
    if (!setter) {
      setter = (next) =>
        this.deps.setChatTree()((tree) => {
          if (!tree) return tree;
          const chat = findChat(tree, chatId);
          if (!chat) return tree;
          const turns = typeof next === 'function' ? next(chat.turns ?? []) : next;
          return replaceChatTurns(tree, chatId, turns);
        });
      this.setters.set(chatId, setter);
    }
    return setter;
  };

  streamChat = async (
    chatId: string,
    request: ChatRequest,
    onEvent: (e: ChatEvent) => void,
  ): Promise<string> => {
    this.controllers.get(chatId)?.abort();
    const controller = new AbortController();
    this.controllers.set(chatId, controller);
    this.setRunning(chatId, true);
    const forward = (e: ChatEvent) => {
      if (isTerminalEvent(e) && chatId !== this.viewed) this.setActivity(chatId, true);
      onEvent(e);
    };
    try {
      const text = await this.deps.client().chat(request, forward, controller.signal);
      // A client that ends quietly on abort still settles the reply as stopped.
      if (controller.signal.aborted) throw abortError();
      return text;
    } finally {
      if (this.controllers.get(chatId) === controller) {
        this.controllers.delete(chatId);
        this.setRunning(chatId, false);
      }
    }
  };

  stop = (chatId: string): void => {
    this.controllers.get(chatId)?.abort();
  };

  markSeen = (chatId: string): void => {
    this.viewed = chatId;
    this.setActivity(chatId, false);
  };

  dispose = (chatId: string): void => {
    const c = this.controllers.get(chatId);
    this.controllers.delete(chatId);
    this.setters.delete(chatId);
    c?.abort();
    this.update({
      streams: without(this.snapshot.streams, chatId),
      pendingActivity: without(this.snapshot.pendingActivity, chatId),
    });
  };

  private setRunning(chatId: string, on: boolean): void {
    const cur = this.snapshot.streams;
    if (on === (cur[chatId] === 'running')) return;
    this.update({
      ...this.snapshot,
      streams: on ? { ...cur, [chatId]: 'running' } : without(cur, chatId),
    });
  }

  private setActivity(chatId: string, on: boolean): void {
    const cur = this.snapshot.pendingActivity;
    if (on === (cur[chatId] === true)) return;
    this.update({
      ...this.snapshot,
      pendingActivity: on ? { ...cur, [chatId]: true } : without(cur, chatId),
    });
  }

  private update(next: ChatStreamsSnapshot): void {
    if (
      next.streams === this.snapshot.streams &&
      next.pendingActivity === this.snapshot.pendingActivity
    )
      return;
    this.snapshot = next;
    for (const l of [...this.listeners]) l();
  }
}

function without<V>(map: Readonly<Record<string, V>>, key: string): Readonly<Record<string, V>> {
  if (!Object.prototype.hasOwnProperty.call(map, key)) return map;
  const next = { ...map };
  delete next[key];
  return next;
}

function findChat(tree: ChatTree, chatId: string) {
  for (const ws of tree.workspaces) {
    const chat = ws.chats.find((c) => c.id === chatId);
    if (chat) return chat;
  }
  return undefined;
}

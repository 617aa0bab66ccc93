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

/** Runs `flush` once, later. */
export type FrameScheduler = (flush: () => void) => void;

export interface ChatStreamDeps {
  client: () => Pick<Client, 'chat'>;
  setChatTree: () => ChatTreeSetter;
  /** When coalesced reply writes reach the tree; the next animation frame by default. */
  scheduleFrame?: FrameScheduler;
  /** A monotonic clock in milliseconds; `performance.now` by default. */
  now?: () => number;
}

/** One frame at 60 Hz: reply writes closer together than this wait for the next frame. */
export const FRAME_MS = 1000 / 60;

const monotonicNow = () => performance.now();

// A hidden window gets no animation frames; the timer keeps its replies (and the
// saved tree) moving, if slowly.
const HIDDEN_FRAME_MS = 100;

/** A hidden window draws nothing: its replies write as slowly as its frame timer runs. */
const minWriteGap = () =>
  typeof document !== 'undefined' && document.visibilityState === 'hidden'
    ? HIDDEN_FRAME_MS
    : FRAME_MS;

/** The next animation frame, or a timer where there are none (Node, a hidden window). */
export const nextFrame: FrameScheduler = (flush) => {
  const hasFrames = typeof requestAnimationFrame === 'function';
  let done = false;
  const timer = setTimeout(run, hasFrames ? HIDDEN_FRAME_MS : 0);
  const raf = hasFrames ? requestAnimationFrame(run) : null;
  function run() {
    if (done) return;
    done = true;
    clearTimeout(timer);
    if (raf !== null) cancelAnimationFrame(raf);
    flush();
  }
};

function abortError(): Error {
  return typeof DOMException === 'function'
    ? new DOMException('The reply was stopped.', 'AbortError')
    : Object.assign(new Error('The reply was stopped.'), { name: 'AbortError' });
}

/**
 * Owns every reply in flight, one abort controller per chat, and the working and
 * new-activity marks. It outlives the chat view, so leaving a chat never stops
 * its reply; a plain class so its state is read through `useSyncExternalStore`.
 *
 * Turn writes made while a reply's event is being handled are coalesced: a write
 * that comes a frame's time (in a hidden window, the frame timer's) or more after the
 * chat's last one reaches the tree at once; one that comes sooner waits for the next
 * animation frame, together with any others, in one tree update. So a reply
 * re-renders at most about once a frame however fast its deltas come, and one slower
 * than the frame rate asks for no frame of its own. Terminal events, aborts, the
 * reply's end and any other write to the chat's turns flush the waiting writes first,
 * in order, so nothing is reordered or lost and a completion is drawn at once.
 */
export class ChatStreamManager {
  private readonly controllers = new Map<string, AbortController>();
  private readonly setters = new Map<string, TurnsSetter>();
  private readonly listeners = new Set<() => void>();
  private snapshot: ChatStreamsSnapshot = { streams: {}, pendingActivity: {} };
  private viewed: string;
  /** Reply writes waiting for the frame, per chat, in the order they were made. */
  private readonly queued = new Map<string, TurnsUpdate[]>();
  /** When each chat's reply last wrote to the tree; a write within a frame of it waits. */
  private readonly lastReplyWrite = new Map<string, number>();
  private readonly now: () => number;
  private frameScheduled = false;
  /** The chat whose reply event is being handled, if any. */
  private dispatching: string | null = null;

  constructor(
    private readonly deps: ChatStreamDeps,
    viewedChatId = '',
  ) {
    this.viewed = viewedChatId;
    this.now = deps.now ?? monotonicNow;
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
      setter = (next) => {
        this.enqueue(chatId, next);
        if (this.dispatching === chatId) {
          const now = this.now();
          const last = this.lastReplyWrite.get(chatId);
          if (last !== undefined && now - last < minWriteGap()) {
            this.scheduleFrame();
            return;
          }
          this.lastReplyWrite.set(chatId, now);
        }
        this.flush();
      };
      this.setters.set(chatId, setter);
    }
    return setter;
  };

  streamChat = async (
    chatId: string,
    request: ChatRequest,
    onEvent: (e: ChatEvent) => void,
  ): Promise<string> => {
    this.flush();
    this.controllers.get(chatId)?.abort();
    // A new reply draws its first delta at once.
    this.lastReplyWrite.delete(chatId);
    const controller = new AbortController();
    this.controllers.set(chatId, controller);
    this.setRunning(chatId, true);
    const forward = (e: ChatEvent) => {
      const terminal = isTerminalEvent(e);
      if (terminal && chatId !== this.viewed) this.setActivity(chatId, true);
      const outer = this.dispatching;
      this.dispatching = chatId;
      try {
        onEvent(e);
      } finally {
        this.dispatching = outer;
      }
      if (terminal) this.flush();
    };
    try {
      const text = await this.deps.client().chat(request, forward, controller.signal);
      // A client that ends quietly on abort still settles the reply as stopped.
      if (controller.signal.aborted) throw abortError();
      return text;
    } finally {
      this.flush();
      if (this.controllers.get(chatId) === controller) {
        this.controllers.delete(chatId);
        this.setRunning(chatId, false);
      }
    }
  };

  stop = (chatId: string): void => {
    this.flush();
    this.controllers.get(chatId)?.abort();
  };

  markSeen = (chatId: string): void => {
    this.viewed = chatId;
    this.setActivity(chatId, false);
  };

  dispose = (chatId: string): void => {
    this.flush();
    this.lastReplyWrite.delete(chatId);
    const c = this.controllers.get(chatId);
    this.controllers.delete(chatId);
    this.setters.delete(chatId);
    c?.abort();
    this.update({
      streams: without(this.snapshot.streams, chatId),
      pendingActivity: without(this.snapshot.pendingActivity, chatId),
    });
  };

  /** Writes every waiting turn update to the tree now, in one update. */
  flush = (): void => {
    if (this.queued.size === 0) return;
    const work = [...this.queued];
    this.queued.clear();
    this.deps.setChatTree()((tree) => {
      let next = tree;
      for (const [chatId, updates] of work) {
        if (!next) return next;
        const chat = findChat(next, chatId);
        if (!chat) continue;
        let turns = chat.turns ?? [];
        for (const u of updates) turns = typeof u === 'function' ? u(turns) : u;
        next = replaceChatTurns(next, chatId, turns);
      }
      return next;
    });
  };

  private enqueue(chatId: string, update: TurnsUpdate): void {
    const list = this.queued.get(chatId);
    if (list) list.push(update);
    else this.queued.set(chatId, [update]);
  }

  private scheduleFrame(): void {
    if (this.frameScheduled) return;
    this.frameScheduled = true;
    (this.deps.scheduleFrame ?? nextFrame)(this.onFrame);
  }

  private readonly onFrame = (): void => {
    this.frameScheduled = false;
    // A chat written by the frame counts as just written, so a steady stream makes
    // one write a frame; one that went quiet for a frame writes at once again.
    const now = this.now();
    for (const chatId of this.queued.keys()) this.lastReplyWrite.set(chatId, now);
    this.flush();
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

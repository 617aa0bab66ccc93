import type { ChatTree } from '../api';

export const CHAT_SAVE_DELAY_MS = 400;
/** Waits before the next try after each failed save, the last one repeating. */
export const CHAT_SAVE_RETRY_MS = [1_000, 2_000, 4_000, 8_000, 16_000, 30_000] as const;
/** Failed tries in a row after which the user is told that changes are not saved. */
export const CHAT_SAVE_FAILING_AFTER = 3;

export interface SaverTimers {
  setTimeout: (fn: () => void, ms: number) => unknown;
  clearTimeout: (handle: unknown) => void;
  /** Milliseconds, the clock the timers run on. */
  now: () => number;
}

const realTimers: SaverTimers = {
  setTimeout: (fn, ms) => setTimeout(fn, ms),
  clearTimeout: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
  now: () => Date.now(),
};

/**
 * saved: nothing waits to be written; saving: a write is on its way; retrying:
 * a write failed and the next try is due; failing: several tries in a row
 * failed (the lasting notice), while the saver keeps trying.
 */
export type ChatSaveStatus =
  | { status: 'saved' }
  | { status: 'saving' }
  | { status: 'retrying'; failures: number; message: string }
  | { status: 'failing'; failures: number; message: string };

const SAVED: ChatSaveStatus = { status: 'saved' };
const SAVING: ChatSaveStatus = { status: 'saving' };

function messageOf(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

/**
 * Writes the chat tree back 400 ms after its last change, one write at a time:
 * a change made while a write is on its way is written after it, so the newest
 * tree is the one that ends on the bridge. A failed write is tried again with
 * growing waits; after repeated failures the status says so until a write
 * succeeds. Nothing is written until a load of the tree has succeeded: a tree
 * that failed to load is not the user's history, and writing it would
 * overwrite what the bridge still holds.
 */
export class ChatTreeSaver {
  private loaded = false;
  private last: ChatTree | null = null;
  /** The newest tree not yet handed to a write. */
  private pending: ChatTree | null = null;
  private timer: unknown = undefined;
  /** When the waiting write is due, and how long the wait for it was. */
  private dueAt = 0;
  private waitMs = 0;
  /** When the running timer fires. */
  private firesAt = 0;
  private inFlight: Promise<void> | null = null;
  private failures = 0;
  /** Bumped by cancel: a write that ends after it is neither retried nor followed. */
  private generation = 0;
  private state: ChatSaveStatus = SAVED;
  private readonly listeners = new Set<() => void>();
  /** Callers of flush waiting for the queue to run dry (or to fail once more). */
  private waiters: (() => void)[] = [];

  constructor(
    private readonly save: (tree: ChatTree) => Promise<void>,
    private readonly delayMs: number = CHAT_SAVE_DELAY_MS,
    private readonly timers: SaverTimers = realTimers,
  ) {}

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSnapshot = (): ChatSaveStatus => this.state;

  private setState(next: ChatSaveStatus): void {
    if (next === this.state) return;
    this.state = next;
    for (const l of this.listeners) l();
  }

  /** The tree as the bridge answered it; it is not written back. */
  markLoaded(tree: ChatTree): void {
    this.cancel();
    this.loaded = true;
    this.last = tree;
  }

  /** A load failed: stop writing until a later load succeeds. */
  markUnloaded(): void {
    this.cancel();
    this.loaded = false;
    this.last = null;
  }

  get isLoaded(): boolean {
    return this.loaded;
  }

  /** Reports the current tree; schedules a write when it differs from the last one seen. */
  update(tree: ChatTree | null): void {
    if (!this.loaded || !tree || tree === this.last) return;
    this.last = tree;
    this.pending = tree;
    // While failing, the back-off decides when the next try goes out.
    if (this.failures > 0) return;
    this.schedule(this.delayMs);
  }

  /**
   * Writes a scheduled tree now (page hide, reload), also one waiting for its
   * next try. Settles once nothing waits to be written or a try has failed, so
   * a reload reads the tree back only after the write; it never rejects.
   */
  flush(): Promise<void> {
    this.clearTimer();
    if (!this.loaded || (!this.pending && !this.inFlight)) return Promise.resolve();
    const done = new Promise<void>((resolve) => this.waiters.push(resolve));
    this.run();
    return done;
  }

  /** Drops what waits to be written; a write already on its way ends on its own. */
  cancel(): void {
    this.clearTimer();
    this.pending = null;
    this.failures = 0;
    this.generation += 1;
    this.setState(this.inFlight ? SAVING : SAVED);
    this.wake();
  }

  private clearTimer(): void {
    if (this.timer !== undefined) this.timers.clearTimeout(this.timer);
    this.timer = undefined;
  }

  /**
   * Makes the write due `ms` from now. A change every few milliseconds (a streaming
   * reply) keeps one timer that waits again for the rest when it fires early, rather
   * than a new timer for every change.
   */
  private schedule(ms: number): void {
    this.dueAt = this.timers.now() + ms;
    this.waitMs = ms;
    if (this.timer === undefined || this.firesAt > this.dueAt) this.arm(ms);
  }

  private arm(ms: number): void {
    this.clearTimer();
    this.firesAt = this.timers.now() + ms;
    this.timer = this.timers.setTimeout(() => {
      this.timer = undefined;
      // Never waits longer than asked, should the clock have been set back.
      const rest = Math.min(this.dueAt - this.timers.now(), this.waitMs);
      if (rest > 0) this.arm(rest);
      else this.run();
    }, ms);
  }

  private wake(): void {
    const w = this.waiters;
    this.waiters = [];
    for (const resolve of w) resolve();
  }

  /** Starts the next write unless one is on its way; it starts the next one when it ends. */
  private run(): void {
    if (this.inFlight || !this.loaded) return;
    const tree = this.pending;
    if (!tree) {
      this.wake();
      return;
    }
    this.pending = null;
    if (this.failures === 0) this.setState(SAVING);
    let attempt: Promise<void>;
    try {
      attempt = Promise.resolve(this.save(tree));
    } catch (err) {
      attempt = Promise.reject(err);
    }
    const generation = this.generation;
    this.inFlight = attempt.then(
      () => this.ended(tree, generation, undefined),
      (err: unknown) => this.ended(tree, generation, err ?? new Error('save failed')),
    );
  }

  private ended(tree: ChatTree, generation: number, err: unknown): void {
    this.inFlight = null;
    if (!this.loaded || generation !== this.generation) {
      if (this.state.status === 'saving') this.setState(SAVED);
      // A change made since the cancel still goes out.
      if (this.loaded && this.pending) this.run();
      else this.wake();
      return;
    }
    if (err === undefined) {
      this.failures = 0;
      if (this.pending) {
        this.setState(SAVING);
        this.run();
      } else {
        this.setState(SAVED);
        this.wake();
      }
      return;
    }
    // The failed tree is written again unless a newer one has replaced it.
    this.pending ??= tree;
    this.failures += 1;
    const message = messageOf(err);
    this.setState(
      this.failures >= CHAT_SAVE_FAILING_AFTER
        ? { status: 'failing', failures: this.failures, message }
        : { status: 'retrying', failures: this.failures, message },
    );
    const waits = CHAT_SAVE_RETRY_MS;
    this.schedule(waits[Math.min(this.failures, waits.length) - 1] ?? 30_000);
    this.wake();
  }
}

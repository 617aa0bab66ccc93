import type { ChatTree } from '../api';

export const CHAT_SAVE_DELAY_MS = 400;

export interface SaverTimers {
  setTimeout: (fn: () => void, ms: number) => unknown;
  clearTimeout: (handle: unknown) => void;
}

const realTimers: SaverTimers = {
  setTimeout: (fn, ms) => setTimeout(fn, ms),
  clearTimeout: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
};

/**
 * Writes the chat tree back 400 ms after its last change. Nothing is written
 * until a load of the tree has succeeded: a tree that failed to load is not the
 * user's history, and writing it would overwrite what the bridge still holds.
 */
export class ChatTreeSaver {
  private loaded = false;
  private last: ChatTree | null = null;
  private pending: ChatTree | null = null;
  private timer: unknown = undefined;

  constructor(
    private readonly save: (tree: ChatTree) => Promise<void>,
    private readonly delayMs: number = CHAT_SAVE_DELAY_MS,
    private readonly timers: SaverTimers = realTimers,
  ) {}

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
    if (this.timer !== undefined) this.timers.clearTimeout(this.timer);
    this.timer = this.timers.setTimeout(() => this.flush(), this.delayMs);
  }

  /**
   * Writes a scheduled tree now (page hide, reload). Settles when that write has
   * ended, so a reload can read the tree back only after it; failures are ignored.
   */
  flush(): Promise<void> {
    if (this.timer !== undefined) this.timers.clearTimeout(this.timer);
    this.timer = undefined;
    const tree = this.pending;
    this.pending = null;
    if (!tree || !this.loaded) return Promise.resolve();
    try {
      return this.save(tree).catch(() => {});
    } catch {
      // A synchronous throw from the client is ignored like a rejection.
      return Promise.resolve();
    }
  }

  cancel(): void {
    if (this.timer !== undefined) this.timers.clearTimeout(this.timer);
    this.timer = undefined;
    this.pending = null;
  }
}

import { lazy, type ComponentType, type LazyExoticComponent, type ReactElement } from 'react';
import { loadOnce } from './loadOnce';

export interface LazyPart<P extends object> {
  (props: P): ReactElement;
  /** Starts the load (on idle, hover or focus) so the first render does not wait. */
  preload(): void;
}

const RETRY = Symbol('retry load');
type Retryable = Error & { [RETRY]?: () => void };

/** Lets the next render of a part whose load failed with `error` load it again. */
export function retryLoad(error: unknown): void {
  (error as Retryable | null)?.[RETRY]?.();
}

/**
 * A component fetched on first render or on `preload`. Unlike a bare `lazy`, a failed
 * fetch is not kept for good: the error reaches the nearest error boundary as usual, and
 * the boundary's "Try again" (see `retryLoad`) fetches it anew.
 */
export function lazyPart<P extends object>(load: () => Promise<ComponentType<P>>): LazyPart<P> {
  let loaded: ComponentType<P> | undefined;
  const fetchOnce = loadOnce(() => load().then((c) => (loaded = c)));
  // Once preloaded, the first render shows the part at once: a thenable that answers
  // synchronously keeps `lazy` from suspending for a tick.
  const make = (): LazyExoticComponent<ComponentType<P>> =>
    lazy(() => {
      const ready = loaded;
      if (ready)
        return {
          then: (resolve: (m: { default: ComponentType<P> }) => void) =>
            resolve({ default: ready }),
        } as Promise<{ default: ComponentType<P> }>;
      return fetchOnce().then(
        (c) => ({ default: c }),
        (err: unknown) => {
          const error: Retryable = err instanceof Error ? err : new Error(String(err));
          error[RETRY] = () => (Lazy = make());
          throw error;
        },
      );
    });
  let Lazy = make();
  const Part = (props: P) => <Lazy {...props} />;
  Part.preload = () => void fetchOnce().catch(() => {});
  return Part;
}

/**
 * Runs `task` once the page is idle (or soon, where the browser has no idle callback).
 * Gives back a function that cancels it.
 */
export function whenIdle(task: () => void): () => void {
  if (typeof window === 'undefined') return () => {};
  if (typeof window.requestIdleCallback === 'function') {
    const id = window.requestIdleCallback(task, { timeout: 2000 });
    return () => window.cancelIdleCallback(id);
  }
  const id = window.setTimeout(task, 200);
  return () => window.clearTimeout(id);
}

import { lazy, type ComponentType, type LazyExoticComponent, type ReactElement } from 'react';

export interface LazyPart<P extends object> {
  (props: P): ReactElement;
  /** Starts the load (on idle, hover or focus) so the first render does not wait. */
  preload(): void;
}

/**
 * A component fetched on first render or on `preload`. Unlike a bare `lazy`, a failed
 * fetch is not kept: the next render fetches again, so an error boundary's "Try again"
 * recovers once the chunk can be read.
 */
export function lazyPart<P extends object>(load: () => Promise<ComponentType<P>>): LazyPart<P> {
  let pending: Promise<ComponentType<P>> | undefined;
  const fetchOnce = () =>
    (pending ??= load().catch((err: unknown) => {
      pending = undefined;
      Lazy = make();
      throw err;
    }));
  const make = (): LazyExoticComponent<ComponentType<P>> =>
    lazy(() => fetchOnce().then((c) => ({ default: c })));
  let Lazy = make();
  const Part = (props: P) => <Lazy {...props} />;
  Part.preload = () => void fetchOnce().catch(() => {});
  return Part;
}

import type { ExternalStore } from './useStoreSelector';

/**
 * `source` as seen at most once every `ms` while watched: a change after a quiet spell
 * passes at once, the changes that follow it within `ms` pass together when the time is
 * up, and the last one is never lost. Unwatched, it reads the source as it stands.
 */
export function throttledStore<T>(source: ExternalStore<T>, ms: number): ExternalStore<T> {
  const listeners = new Set<() => void>();
  let held = source.getSnapshot();
  let unsubscribe: (() => void) | null = null;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let stale = false;

  const publish = () => {
    held = source.getSnapshot();
    for (const l of [...listeners]) l();
    timer = setTimeout(() => {
      timer = undefined;
      if (!stale) return;
      stale = false;
      publish();
    }, ms);
  };
  const onChange = () => {
    if (timer === undefined) publish();
    else stale = true;
  };

  return {
    subscribe(listener) {
      if (!unsubscribe) {
        held = source.getSnapshot();
        unsubscribe = source.subscribe(onChange);
      }
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
        if (listeners.size > 0 || !unsubscribe) return;
        unsubscribe();
        unsubscribe = null;
        clearTimeout(timer);
        timer = undefined;
        stale = false;
      };
    },
    getSnapshot: () => (unsubscribe ? held : source.getSnapshot()),
  };
}

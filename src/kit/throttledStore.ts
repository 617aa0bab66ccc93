import type { ExternalStore } from './useStoreSelector';

/**
 * `source` as seen at most once every `ms` while watched. A change passes at once when
 * `ms` have gone by since the last one passed. One that comes sooner is held: it passes
 * with the first change after that time or, once the source has been quiet for `ms`,
 * on its own, so the last one is never lost. While the source keeps changing, held
 * changes pass only together with one of its changes, so they ask for no frame of their
 * own. Unwatched, it reads the source as it stands.
 */
export function throttledStore<T>(source: ExternalStore<T>, ms: number): ExternalStore<T> {
  const listeners = new Set<() => void>();
  let held = source.getSnapshot();
  let unsubscribe: (() => void) | null = null;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let passedAt = -Infinity;

  const pass = () => {
    clearTimeout(timer);
    timer = undefined;
    held = source.getSnapshot();
    passedAt = performance.now();
    for (const l of [...listeners]) l();
  };
  const onChange = () => {
    if (performance.now() - passedAt >= ms) {
      pass();
      return;
    }
    clearTimeout(timer);
    timer = setTimeout(pass, ms);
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
        passedAt = -Infinity;
      };
    },
    getSnapshot: () => (unsubscribe ? held : source.getSnapshot()),
  };
}

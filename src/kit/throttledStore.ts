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
  let changedAt = -Infinity;
  let stale = false;

  const pass = () => {
    stale = false;
    held = source.getSnapshot();
    passedAt = performance.now();
    for (const l of [...listeners]) l();
  };
  // One timer at a time, moved on while the changes keep coming: a timer per change
  // would cost more than the change.
  const onQuiet = () => {
    timer = undefined;
    if (!stale) return;
    const wait = changedAt + ms - performance.now();
    if (wait > 0) timer = setTimeout(onQuiet, wait);
    else pass();
  };
  const onChange = () => {
    changedAt = performance.now();
    if (changedAt - passedAt >= ms) {
      pass();
      return;
    }
    stale = true;
    timer ??= setTimeout(onQuiet, ms);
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
        passedAt = -Infinity;
      };
    },
    getSnapshot: () => (unsubscribe ? held : source.getSnapshot()),
  };
}

import { useCallback, useRef, useSyncExternalStore } from 'react';

/** A value that lives outside React: read with `getSnapshot`, watched with `subscribe`. */
export interface ExternalStore<T> {
  subscribe: (listener: () => void) => () => void;
  getSnapshot: () => T;
}

/** A store that never changes: the same interface for a plain value. */
export function constantStore<T>(value: T): ExternalStore<T> {
  return { subscribe: () => () => {}, getSnapshot: () => value };
}

/**
 * Reads one slice of a store. The component re-renders only when the slice changes:
 * by identity, or by `isEqual` when given, in which case an equal slice keeps the
 * earlier value so that memoised children see the same props.
 */
export function useStoreSelector<T, S>(
  store: ExternalStore<T>,
  select: (snapshot: T) => S,
  isEqual?: (a: S, b: S) => boolean,
): S {
  const cache = useRef<{ snap: T; select: (snapshot: T) => S; value: S } | null>(null);
  const read = useCallback(() => {
    const snap = store.getSnapshot();
    const c = cache.current;
    if (c && c.snap === snap && c.select === select) return c.value;
    const next = select(snap);
    const value =
      c && (isEqual ? isEqual(c.value, next) : Object.is(c.value, next)) ? c.value : next;
    cache.current = { snap, select, value };
    return value;
  }, [store, select, isEqual]);
  return useSyncExternalStore(store.subscribe, read, read);
}

/** One value with its listeners; a write of the same value notifies nobody. */
export class ValueStore<T> implements ExternalStore<T> {
  private readonly listeners = new Set<() => void>();

  constructor(private value: T) {}

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  getSnapshot = (): T => this.value;

  set = (update: T | ((prev: T) => T)): void => {
    const next = typeof update === 'function' ? (update as (prev: T) => T)(this.value) : update;
    if (Object.is(next, this.value)) return;
    this.value = next;
    for (const l of [...this.listeners]) l();
  };
}

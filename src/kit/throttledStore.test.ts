import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { throttledStore } from './throttledStore';
import { ValueStore } from './useStoreSelector';

describe('throttledStore', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('passes a change at once, then the latest of a burst once the time is up', () => {
    const source = new ValueStore(0);
    const store = throttledStore(source, 200);
    const seen: number[] = [];
    store.subscribe(() => seen.push(store.getSnapshot()));

    source.set(1);
    expect(seen).toEqual([1]);
    source.set(2);
    source.set(3);
    vi.advanceTimersByTime(150);
    expect(seen).toEqual([1]);
    expect(store.getSnapshot()).toBe(1);
    vi.advanceTimersByTime(50);
    expect(seen).toEqual([1, 3]);
    // Still within the time of the trailing write: held back again.
    source.set(4);
    vi.advanceTimersByTime(200);
    expect(seen).toEqual([1, 3, 4]);
    // After a quiet spell a change passes at once again.
    vi.advanceTimersByTime(200);
    source.set(5);
    expect(seen).toEqual([1, 3, 4, 5]);
  });

  it('while the source keeps changing, passes held changes only with one of its changes', () => {
    const source = new ValueStore(0);
    const store = throttledStore(source, 200);
    const seen: number[] = [];
    store.subscribe(() => seen.push(store.getSnapshot()));
    // A change every 20 ms for a second, as a streaming reply writes.
    let fromTimers = 0;
    for (let i = 1; i <= 50; i++) {
      const before = seen.length;
      vi.advanceTimersByTime(20);
      fromTimers += seen.length - before;
      source.set(i);
    }
    expect(fromTimers).toBe(0);
    expect(seen).toEqual([1, 11, 21, 31, 41]);
    // Gone quiet: the last change passes once the time is up.
    vi.advanceTimersByTime(199);
    expect(seen.at(-1)).toBe(41);
    vi.advanceTimersByTime(1);
    expect(seen.at(-1)).toBe(50);
  });

  it('reads the source as it stands when unwatched, and drops its timer when left', () => {
    const source = new ValueStore('a');
    const store = throttledStore(source, 200);
    source.set('b');
    expect(store.getSnapshot()).toBe('b');
    const listener = vi.fn();
    const leave = store.subscribe(listener);
    source.set('c');
    source.set('d');
    leave();
    expect(store.getSnapshot()).toBe('d');
    vi.advanceTimersByTime(1000);
    expect(listener).toHaveBeenCalledTimes(1);
    expect(vi.getTimerCount()).toBe(0);
  });
});

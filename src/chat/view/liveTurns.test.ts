import { describe, expect, it, vi } from 'vitest';
import type { ChatTurn } from '../../api';
import { ValueStore } from '../../kit';
import { TurnSlices } from './liveTurns';

const turn = (id: string, content = ''): ChatTurn => ({ id, role: 'assistant', content });

/** A store that counts its listeners, to see what the slices hold on to. */
class CountingStore extends ValueStore<readonly ChatTurn[]> {
  subscribed = 0;
  constructor(turns: readonly ChatTurn[]) {
    super(turns);
    const subscribe = this.subscribe;
    this.subscribe = (listener) => {
      this.subscribed++;
      const off = subscribe(listener);
      return () => {
        this.subscribed--;
        off();
      };
    };
  }
}

describe('TurnSlices', () => {
  it('wakes only the slice whose turn changed, from one subscription', () => {
    const store = new CountingStore([turn('a'), turn('b'), turn('c')]);
    const slices = new TurnSlices(store);
    const heard = { a: vi.fn(), b: vi.fn(), c: vi.fn() };
    const views = (['a', 'b', 'c'] as const).map((id, i) => {
      const s = slices.slice(id, i);
      s.subscribe(heard[id]);
      return s;
    });
    expect(store.subscribed).toBe(1);

    store.set((ts) => ts.map((t) => (t.id === 'c' ? { ...t, content: 'delta' } : t)));
    expect(heard.c).toHaveBeenCalledTimes(1);
    expect(heard.a).not.toHaveBeenCalled();
    expect(heard.b).not.toHaveBeenCalled();
    expect(views[2]!.getSnapshot()!.content).toBe('delta');

    // A turn inserted above moves the others: each slice still finds its own turn.
    store.set((ts) => [
      turn('new'),
      ...ts.map((t) => (t.id === 'a' ? { ...t, content: 'edit' } : t)),
    ]);
    expect(heard.a).toHaveBeenCalledTimes(1);
    expect(heard.b).not.toHaveBeenCalled();
    expect(views.map((v) => v.getSnapshot()!.id)).toEqual(['a', 'b', 'c']);
    expect(views[0]!.getSnapshot()!.content).toBe('edit');
  });

  it('a removed turn reads as gone, and the last slice to go leaves the store', () => {
    const store = new CountingStore([turn('a'), turn('b')]);
    const slices = new TurnSlices(store);
    const offs = ['a', 'b'].map((id, i) => slices.slice(id, i).subscribe(() => {}));
    const b = slices.slice('b', 1);
    const heard = vi.fn();
    offs.push(b.subscribe(heard));
    store.set((ts) => ts.filter((t) => t.id !== 'b'));
    expect(heard).toHaveBeenCalledTimes(1);
    expect(b.getSnapshot()).toBeUndefined();
    offs.forEach((off) => off());
    expect(store.subscribed).toBe(0);
  });

  it('tells a change made between the read and the subscription at once', () => {
    const store = new CountingStore([turn('a')]);
    const slice = new TurnSlices(store).slice('a', 0);
    expect(slice.getSnapshot()!.content).toBe('');
    store.set([turn('a', 'late')]);
    const heard = vi.fn();
    slice.subscribe(heard);
    expect(heard).toHaveBeenCalledTimes(1);
    expect(slice.getSnapshot()!.content).toBe('late');

    // Unread and unchanged: nothing to tell.
    const quiet = vi.fn();
    new TurnSlices(store).slice('a', 0).subscribe(quiet);
    expect(quiet).not.toHaveBeenCalled();
  });
});

import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import type { ChatTree } from '../api';
import {
  CHAT_SAVE_DELAY_MS,
  CHAT_SAVE_FAILING_AFTER,
  CHAT_SAVE_RETRY_MS,
  ChatTreeSaver,
} from './chatTreeSaver';

const tree = (name: string): ChatTree => ({
  workspaces: [{ id: 'ws-1', name, chats: [] }],
  activeWorkspaceId: 'ws-1',
  activeChatId: '',
});

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

it('saves once, 400 ms after the last change, with the latest tree', () => {
  const save = vi.fn(async () => {});
  const saver = new ChatTreeSaver(save);
  const loaded = tree('a');
  saver.markLoaded(loaded);
  saver.update(loaded);
  vi.advanceTimersByTime(1000);
  expect(save).not.toHaveBeenCalled();

  const b = tree('b');
  const c = tree('c');
  saver.update(b);
  vi.advanceTimersByTime(CHAT_SAVE_DELAY_MS - 1);
  saver.update(c);
  vi.advanceTimersByTime(CHAT_SAVE_DELAY_MS - 1);
  expect(save).not.toHaveBeenCalled();
  vi.advanceTimersByTime(1);
  expect(save).toHaveBeenCalledTimes(1);
  expect(save).toHaveBeenCalledWith(c);
});

it('never saves before a load has succeeded', () => {
  const save = vi.fn(async () => {});
  const saver = new ChatTreeSaver(save);
  saver.update(tree('seeded after a failed load'));
  saver.flush();
  vi.advanceTimersByTime(10_000);
  expect(save).not.toHaveBeenCalled();
  saver.markLoaded(tree('stored'));
  const edited = tree('edited');
  saver.update(edited);
  vi.advanceTimersByTime(CHAT_SAVE_DELAY_MS);
  expect(save).toHaveBeenCalledWith(edited);
});

/** A save whose answers the test gives one by one. */
function scriptedSave() {
  const calls: { tree: ChatTree; resolve: () => void; reject: (e: Error) => void }[] = [];
  let inFlight = 0;
  let most = 0;
  const save = vi.fn(
    (tree: ChatTree) =>
      new Promise<void>((resolve, reject) => {
        inFlight += 1;
        most = Math.max(most, inFlight);
        const end = () => (inFlight -= 1);
        calls.push({
          tree,
          resolve: () => (end(), resolve()),
          reject: (e) => (end(), reject(e)),
        });
      }),
  );
  return { save, calls, mostAtOnce: () => most };
}

const settle = async () => {
  for (let i = 0; i < 5; i++) await Promise.resolve();
};

it('runs one save at a time, and the newest tree is the last one written', async () => {
  const s = scriptedSave();
  const saver = new ChatTreeSaver(s.save);
  saver.markLoaded(tree('0'));
  saver.update(tree('a'));
  vi.advanceTimersByTime(CHAT_SAVE_DELAY_MS);
  saver.update(tree('b'));
  vi.advanceTimersByTime(CHAT_SAVE_DELAY_MS);
  saver.update(tree('c'));
  vi.advanceTimersByTime(CHAT_SAVE_DELAY_MS);
  // "a" is still on its way: nothing else goes out beside it.
  expect(s.calls.map((c) => c.tree.workspaces[0]!.name)).toEqual(['a']);
  s.calls[0]!.resolve();
  await settle();
  expect(s.calls.map((c) => c.tree.workspaces[0]!.name)).toEqual(['a', 'c']);
  s.calls[1]!.resolve();
  await settle();
  expect(s.mostAtOnce()).toBe(1);
  expect(saver.getSnapshot()).toEqual({ status: 'saved' });
});

it('tries a failed save again with growing waits, says so after repeated failures, and recovers', async () => {
  const s = scriptedSave();
  const saver = new ChatTreeSaver(s.save);
  const seen: string[] = [];
  saver.subscribe(() => seen.push(saver.getSnapshot().status));
  saver.markLoaded(tree('0'));
  saver.update(tree('last reply'));
  vi.advanceTimersByTime(CHAT_SAVE_DELAY_MS);
  const waits = [...CHAT_SAVE_RETRY_MS];
  for (let failure = 1; failure <= CHAT_SAVE_FAILING_AFTER; failure++) {
    s.calls.at(-1)!.reject(new Error('save chats: 503'));
    await settle();
    expect(saver.getSnapshot()).toMatchObject({
      status: failure < CHAT_SAVE_FAILING_AFTER ? 'retrying' : 'failing',
      failures: failure,
      message: 'save chats: 503',
    });
    vi.advanceTimersByTime(waits[failure - 1]! - 1);
    expect(s.calls).toHaveLength(failure);
    vi.advanceTimersByTime(1);
    expect(s.calls).toHaveLength(failure + 1);
  }
  // A change made while failing rides on the next try instead of a new timer.
  saver.update(tree('newer'));
  s.calls.at(-1)!.reject(new Error('save chats: 503'));
  await settle();
  vi.advanceTimersByTime(waits[CHAT_SAVE_FAILING_AFTER]!);
  expect(s.calls.at(-1)!.tree.workspaces[0]!.name).toBe('newer');
  s.calls.at(-1)!.resolve();
  await settle();
  expect(saver.getSnapshot()).toEqual({ status: 'saved' });
  expect(seen).toEqual(['saving', 'retrying', 'retrying', 'failing', 'failing', 'saved']);
});

it('treats a synchronous throw of the client as a failed save', async () => {
  const save = vi
    .fn<(t: ChatTree) => Promise<void>>()
    .mockImplementationOnce(() => {
      throw new TypeError('boom');
    })
    .mockResolvedValue(undefined);
  const saver = new ChatTreeSaver(save);
  saver.markLoaded(tree('0'));
  saver.update(tree('1'));
  vi.advanceTimersByTime(CHAT_SAVE_DELAY_MS);
  await settle();
  expect(saver.getSnapshot()).toMatchObject({ status: 'retrying', message: 'boom' });
  vi.advanceTimersByTime(CHAT_SAVE_RETRY_MS[0]);
  await settle();
  expect(save).toHaveBeenCalledTimes(2);
  expect(saver.getSnapshot()).toEqual({ status: 'saved' });
});

it('flush settles only after the write on its way and the one after it', async () => {
  const s = scriptedSave();
  const saver = new ChatTreeSaver(s.save);
  saver.markLoaded(tree('0'));
  saver.update(tree('1'));
  vi.advanceTimersByTime(CHAT_SAVE_DELAY_MS);
  saver.update(tree('2'));
  let flushed = false;
  void saver.flush().then(() => (flushed = true));
  s.calls[0]!.resolve();
  await settle();
  expect(flushed).toBe(false);
  expect(s.calls).toHaveLength(2);
  s.calls[1]!.resolve();
  await settle();
  expect(flushed).toBe(true);
});

it('flush writes a scheduled change at once and only once', () => {
  const save = vi.fn(async () => {});
  const saver = new ChatTreeSaver(save);
  saver.markLoaded(tree('0'));
  saver.update(tree('1'));
  saver.flush();
  expect(save).toHaveBeenCalledTimes(1);
  vi.advanceTimersByTime(CHAT_SAVE_DELAY_MS);
  saver.flush();
  expect(save).toHaveBeenCalledTimes(1);
});

it('keeps one timer through a burst of changes and still saves 400 ms after the last', () => {
  let armed = 0;
  const timers = {
    setTimeout: (fn: () => void, ms: number) => {
      armed++;
      return setTimeout(fn, ms);
    },
    clearTimeout: (h: unknown) => clearTimeout(h as ReturnType<typeof setTimeout>),
    now: () => Date.now(),
  };
  const save = vi.fn(async () => {});
  const saver = new ChatTreeSaver(save, CHAT_SAVE_DELAY_MS, timers);
  saver.markLoaded(tree('a'));
  let last = tree('a');
  for (let i = 0; i < 100; i++) {
    last = tree(`t${i}`);
    saver.update(last);
    vi.advanceTimersByTime(10);
  }
  vi.advanceTimersByTime(CHAT_SAVE_DELAY_MS - 11);
  expect(save).not.toHaveBeenCalled();
  vi.advanceTimersByTime(1);
  expect(save).toHaveBeenCalledTimes(1);
  expect(save).toHaveBeenCalledWith(last);
  expect(armed).toBeLessThanOrEqual(4);
});

import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import type { ChatTree } from '../api';
import { CHAT_SAVE_DELAY_MS, ChatTreeSaver } from './chatTreeSaver';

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

it('ignores failed saves, including synchronous throws, and keeps saving later changes', async () => {
  const save = vi
    .fn<(t: ChatTree) => Promise<void>>()
    .mockRejectedValueOnce(new Error('save chats: 500'))
    .mockImplementationOnce(() => {
      throw new TypeError('boom');
    })
    .mockResolvedValue(undefined);
  const saver = new ChatTreeSaver(save);
  saver.markLoaded(tree('0'));
  for (const name of ['1', '2', '3']) {
    saver.update(tree(name));
    vi.advanceTimersByTime(CHAT_SAVE_DELAY_MS);
  }
  await Promise.resolve();
  expect(save).toHaveBeenCalledTimes(3);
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

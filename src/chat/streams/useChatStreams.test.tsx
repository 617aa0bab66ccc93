import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { ChatEvent, ChatRequest } from '../../api';
import { useChatStreams } from './useChatStreams';

describe('useChatStreams', () => {
  it('keeps a reply running after its chat is left and marks it when it ends', async () => {
    let emit: (e: ChatEvent) => void = () => {};
    let end: () => void = () => {};
    const client = {
      chat: (_r: ChatRequest, onEvent: (e: ChatEvent) => void) =>
        new Promise<string>((resolve) => {
          emit = onEvent;
          end = () => resolve('');
        }),
    };
    const { result, rerender } = renderHook(
      ({ active }) => useChatStreams({ client, setChatTree: () => {}, activeChatId: active }),
      {
        initialProps: { active: 'c1' },
      },
    );
    let reply: Promise<string> = Promise.resolve('');
    act(() => {
      reply = result.current.streamChat('c1', { messages: [] }, () => {});
    });
    expect(result.current.busy('c1')).toBe(true);
    const first = result.current;

    rerender({ active: 'c2' });
    expect(result.current.busy('c1')).toBe(true);
    act(() => emit({ kind: 'done', text: 'ok', steps: 1 }));
    expect(result.current.hasNewActivity('c1')).toBe(true);
    await act(async () => {
      end();
      await reply;
    });
    expect(result.current.busy('c1')).toBe(false);
    expect(result.current.streams).toEqual({});
    // The manager's operations keep their identity across renders.
    expect(result.current.streamChat).toBe(first.streamChat);
    expect(result.current.setTurnsFor('x')).toBe(first.setTurnsFor('x'));

    act(() => result.current.markSeen('c1'));
    expect(result.current.hasNewActivity('c1')).toBe(false);
  });
});

import { describe, expect, it } from 'vitest';
import type { CompactMsg } from '../api';
import { estimateTokens } from '../contextTokens';
import { COMPACT_MARKER, compactMessages } from './compact';

const msg = (role: string, size: number, tag = ''): CompactMsg => ({
  role,
  content: tag + 'x'.repeat(Math.max(0, size * 4 - tag.length)),
});
const tokens = (m: CompactMsg[]) =>
  estimateTokens(
    m.map((x) => ({ role: x.role === 'assistant' ? 'assistant' : 'user', content: x.content })),
  );

describe('compactMessages', () => {
  it('answers a history that fits unchanged, with nothing dropped', () => {
    const messages = [msg('user', 10), msg('assistant', 10)];
    const view = compactMessages({ messages, contextWindow: 1000 });
    expect(view).toEqual({
      messages,
      beforeTokens: tokens(messages),
      afterTokens: tokens(messages),
      budget: 1000,
      dropped: 0,
    });
  });

  it('drops the oldest pairs behind the system prefix and marks the cut', () => {
    const messages = [
      msg('system', 5, 'sys'),
      msg('user', 100, 'u1'),
      msg('assistant', 100, 'a1'),
      msg('user', 100, 'u2'),
      msg('assistant', 100, 'a2'),
      msg('user', 10, 'u3'),
    ];
    const view = compactMessages({ messages, contextWindow: 250 });
    expect(view.messages.map((m) => m.content.slice(0, 3).replace(/x+$/, ''))).toEqual([
      'sys',
      COMPACT_MARKER.slice(0, 3),
      'u2',
      'a2',
      'u3',
    ]);
    expect(view.messages[1]).toEqual({ role: 'system', content: COMPACT_MARKER });
    expect(view.dropped).toBe(1);
    expect(view.beforeTokens).toBe(tokens(messages));
    expect(view.afterTokens).toBe(tokens(view.messages));
  });

  it.each([
    ['a lone oversized question', [msg('user', 5000)], 1],
    [
      'an old pair and an oversized question',
      [msg('user', 10), msg('assistant', 10), msg('user', 5000)],
      1,
    ],
    [
      'an oversized last exchange',
      [msg('user', 10), msg('assistant', 10), msg('user', 3000), msg('assistant', 3000)],
      2,
    ],
    ['assistant lines only', [msg('assistant', 3000), msg('assistant', 3000)], 2],
  ])('never empties the conversation: %s', (_, messages, kept) => {
    const view = compactMessages({ messages, contextWindow: 100 });
    const rest = view.messages.filter((m) => m.content !== COMPACT_MARKER);
    expect(rest).toHaveLength(kept);
    expect(rest).toEqual(messages.slice(messages.length - kept));
    const newestUser = messages.map((m) => m.role).lastIndexOf('user');
    if (newestUser >= 0) expect(rest).toContainEqual(messages[newestUser]);
    expect(view.messages.length).toBeLessThanOrEqual(messages.length + 1);
  });

  it('takes the model window when no positive window is given', () => {
    expect(compactMessages({ messages: [], contextWindow: 0 }).budget).toBe(100000);
    expect(compactMessages({ messages: [], model: '' }).budget).toBe(100000);
  });
});

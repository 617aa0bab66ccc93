import { describe, expect, it } from 'vitest';
import type { ChatCompactRequest, ChatCompactView } from '../../api';
import { compactChatHistory, compactionNotice } from './compaction';

describe('compactionNotice', () => {
  it.each([
    [
      'reactive with counts',
      { kind: 'compacted' as const, phase: 'reactive', beforeTokens: 124_000, afterTokens: 61_500 },
      {
        variant: 'warn',
        text: 'Context limit exceeded — recovered the turn by summarizing older messages (124k → 62k tokens).',
        durationMs: 7000,
      },
    ],
    [
      'proactive without after count',
      { kind: 'compacted' as const, phase: 'proactive', beforeTokens: 9000 },
      { variant: 'info', text: 'Summarized older messages to stay within the context window.' },
    ],
    [
      'small counts in full',
      { kind: 'compacted' as const, phase: 'proactive', beforeTokens: 999, afterTokens: 400 },
      {
        variant: 'info',
        text: 'Summarized older messages to stay within the context window (999 → 400 tokens).',
      },
    ],
  ])('%s', (_n, e, want) => {
    expect(compactionNotice(e)).toEqual(want);
  });
});

function client(answer: ChatCompactView | Error) {
  const calls: ChatCompactRequest[] = [];
  return {
    calls,
    compactChat: async (req: ChatCompactRequest) => {
      calls.push(req);
      if (answer instanceof Error) throw answer;
      return answer;
    },
  };
}
const history = [
  { role: 'user', content: 'q1' },
  { role: 'assistant', content: 'a1' },
];

describe('compactChatHistory', () => {
  it('does nothing for an empty history', async () => {
    const c = client(new Error('never'));
    await expect(compactChatHistory(c, [])).resolves.toEqual({ kind: 'empty' });
    expect(c.calls).toEqual([]);
  });

  it('sends model and window only when set and reports nothing to compact', async () => {
    const c = client({
      messages: history,
      beforeTokens: 10,
      afterTokens: 10,
      budget: 100,
      dropped: 0,
    });
    const out = await compactChatHistory(c, history, { model: '', contextWindow: 0 });
    expect(c.calls[0]).toEqual({ messages: history });
    expect(out).toEqual({
      kind: 'unchanged',
      toast: {
        variant: 'info',
        text: 'Conversation is already within the context window — nothing to compact.',
      },
    });
  });

  it('rebuilds user and assistant turns and leaves out system markers', async () => {
    const c = client({
      messages: [
        { role: 'system', content: '[summary]' },
        { role: 'user', content: 'q2' },
        { role: 'assistant', content: 'a2' },
      ],
      beforeTokens: 12_345,
      afterTokens: 2_000,
      budget: 8000,
      dropped: 2,
    });
    const out = await compactChatHistory(c, history, {
      model: 'gpt-x',
      contextWindow: 8000,
      now: () => 77,
    });
    expect(c.calls[0]).toEqual({ messages: history, model: 'gpt-x', contextWindow: 8000 });
    expect(out).toEqual({
      kind: 'replaced',
      turns: [
        { id: 'compact-r0-77', role: 'user', content: 'q2', pending: false },
        { id: 'compact-r1-77', role: 'assistant', content: 'a2', pending: false },
      ],
      toast: {
        variant: 'info',
        text: `Compacted older messages to stay within the context window (${(12345).toLocaleString()} → ${(2000).toLocaleString()} tokens).`,
        durationMs: 6000,
      },
    });
  });

  it('turns a failure into a warn toast', async () => {
    const out = await compactChatHistory(client(new Error('compact: 500')), history);
    expect(out).toEqual({
      kind: 'failed',
      toast: { variant: 'warn', text: 'Compact failed: compact: 500' },
    });
  });
});

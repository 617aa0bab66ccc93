// Stored turns of the wrong shape, as an older or broken bridge may hand them
// back: after the load repair every one renders, at every start.
import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { repairChatTree } from '../../chatTree';
import { TurnView } from './TurnView';

const stored: [string, Record<string, unknown>, string | RegExp][] = [
  ['a numeric content', { role: 'assistant', content: 42 }, '42'],
  ['an object content', { role: 'user', content: { text: 'x' } }, '{"text":"x"}'],
  ['an object error', { role: 'assistant', content: 'c', error: { message: 'boom' } }, 'boom'],
  [
    'tools as an object',
    { role: 'assistant', content: 'tools gone', tools: { a: 1 } },
    'tools gone',
  ],
  [
    'a tool with a numeric name and list args',
    { role: 'assistant', content: '', tools: [{ toolCallId: 'c', toolName: 7, args: [1] }] },
    /7/,
  ],
  [
    'a tool with an object result',
    {
      role: 'assistant',
      content: 'r',
      tools: [{ toolCallId: 'c', toolName: 'RunQuery', result: { rows: 1 } }],
    },
    'r',
  ],
  [
    'tool attempts that are not a list',
    {
      role: 'assistant',
      content: 'att',
      tools: [{ toolCallId: 'c', toolName: 'T', attempts: 'x' }],
    },
    'att',
  ],
  [
    'a plan whose text is a list',
    { role: 'assistant', content: 'plan p', plan: { text: ['a'] } },
    'plan p',
  ],
  ['a plan that is text', { role: 'assistant', content: 'plan text', plan: 'go' }, 'plan text'],
  [
    'an invite without proposal',
    { role: 'assistant', content: 'inv', invite: { status: 'pending' } },
    'inv',
  ],
  [
    'an invite whose proposal has no id',
    {
      role: 'assistant',
      content: 'inv2',
      invite: { proposal: { kind: 'skill' }, status: 'pending' },
    },
    'inv2',
  ],
  ['usage as text', { role: 'assistant', content: 'u', usage: 'many' }, 'u'],
  ['a pending flag as text', { role: 'assistant', content: 'pend', pending: 'yes' }, 'pend'],
  ['a stopped flag as a number', { role: 'assistant', content: 'stop', stopped: 1 }, 'stop'],
];

describe('stored turns of the wrong shape', () => {
  it.each(stored)('a turn with %s renders after the repair', (_n, raw, text) => {
    const tree = repairChatTree({
      workspaces: [
        { id: 'w', name: 'W', chats: [{ id: 'c', title: 'C', turns: [{ id: 't', ...raw }] }] },
      ],
      activeWorkspaceId: 'w',
      activeChatId: 'c',
    });
    const turn = tree.workspaces[0]!.chats[0]!.turns[0]!;
    render(
      <TurnView
        turn={turn}
        isLast
        busy={false}
        onRegenerate={() => {}}
        systemLabelForId={(id) => id ?? ''}
      />,
    );
    expect(screen.getAllByText(text).length).toBeGreaterThan(0);
  });

  it('keeps a well-formed turn as it is', () => {
    const turn = {
      id: 't',
      role: 'assistant',
      content: 'ok',
      tools: [
        {
          toolCallId: 'c',
          toolName: 'T',
          args: { a: 1 },
          result: 'r',
          attempts: [{ phase: 'retried', attempt: 1 }],
        },
      ],
      plan: { text: 'p', status: 'pending' },
      usage: { promptTokens: 1, completionTokens: 2, totalTokens: 3 },
      extra: 'kept',
    };
    const tree = repairChatTree({
      workspaces: [{ id: 'w', name: 'W', chats: [{ id: 'c', title: 'C', turns: [turn] }] }],
      activeWorkspaceId: 'w',
      activeChatId: 'c',
    });
    expect(tree.workspaces[0]!.chats[0]!.turns[0]).toBe(turn);
  });
});

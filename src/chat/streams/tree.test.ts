import { describe, expect, it } from 'vitest';
import type { ChatTree, ChatTurn } from '../../api';
import { deriveChatTitle, replaceChatTurns, scrubPendingTurns } from './tree';

const user = (content: string, id = 'u'): ChatTurn => ({ id, role: 'user', content });

function tree(): ChatTree {
  return {
    activeWorkspaceId: 'w1',
    activeChatId: 'c1',
    workspaces: [
      {
        id: 'w1',
        name: 'One',
        updatedAt: 'old',
        chats: [{ id: 'c1', title: 'New chat', turns: [] }],
      },
      {
        id: 'w2',
        name: 'Two',
        updatedAt: 'old',
        chats: [
          { id: 'c2', title: 'Kept', turns: [], updatedAt: 'old' },
          { id: 'c3', title: 'Other', turns: [], updatedAt: 'old' },
        ],
      },
    ],
  };
}

describe('deriveChatTitle', () => {
  it.each([
    ['collapses blanks', 'New chat', [user('   how   are\n\tyou  ')], 'how are you'],
    ['cuts at 48 with an ellipsis', 'New chat', [user('x'.repeat(60))], `${'x'.repeat(48)}…`],
    ['keeps exactly 48', 'New chat', [user('y'.repeat(48))], 'y'.repeat(48)],
    [
      'skips blank user turns and assistants',
      'New chat',
      [{ id: 'a', role: 'assistant', content: 'hi' } as ChatTurn, user('  '), user('second')],
      'second',
    ],
    ['no user text keeps the title', 'New chat', [user(' ')], 'New chat'],
    ['a renamed chat keeps its title', 'Mine', [user('hello')], 'Mine'],
  ])('%s', (_n, title, turns, want) => {
    expect(deriveChatTitle({ title }, turns)).toBe(want);
  });
});

describe('replaceChatTurns', () => {
  const now = new Date('2026-06-01T10:00:00Z');

  it('writes turns, title and stamps into a chat of any workspace only', () => {
    const t = tree();
    const turns = [user('first question')];
    const out = replaceChatTurns(t, 'c2', turns, now);
    const ws2 = out.workspaces[1]!;
    expect(ws2.chats[0]).toMatchObject({ turns, title: 'Kept', updatedAt: now.toISOString() });
    expect(ws2.updatedAt).toBe(now.toISOString());
    expect(ws2.chats[1]).toBe(t.workspaces[1]!.chats[1]);
    expect(out.workspaces[0]).toBe(t.workspaces[0]);
    expect(t.workspaces[1]!.chats[0]!.turns).toEqual([]);
  });

  it('derives the title of a new chat', () => {
    const out = replaceChatTurns(tree(), 'c1', [user('  Explain   BAPI  ')], now);
    expect(out.workspaces[0]!.chats[0]!.title).toBe('Explain BAPI');
  });

  it('returns the same tree for a missing chat or the same list', () => {
    const t = tree();
    expect(replaceChatTurns(t, 'nope', [user('x')])).toBe(t);
    expect(replaceChatTurns(t, 'c1', t.workspaces[0]!.chats[0]!.turns)).toBe(t);
  });
});

describe('scrubPendingTurns', () => {
  it('turns pending into stopped with its text and leaves the rest alone', () => {
    const t = tree();
    t.workspaces[1]!.chats[0]!.turns = [
      user('q'),
      { id: 'a', role: 'assistant', content: 'partial', pending: true },
    ];
    const out = scrubPendingTurns(t);
    expect(out.workspaces[1]!.chats[0]!.turns[1]).toEqual({
      id: 'a',
      role: 'assistant',
      content: 'partial',
      pending: false,
      stopped: true,
    });
    expect(out.workspaces[1]!.chats[0]!.turns[0]).toBe(t.workspaces[1]!.chats[0]!.turns[0]);
    expect(out.workspaces[1]!.chats[0]!.updatedAt).toBe('old');
    expect(out.workspaces[1]!.chats[1]).toBe(t.workspaces[1]!.chats[1]);
    expect(out.workspaces[0]).toBe(t.workspaces[0]);
  });

  it('returns the very tree when nothing was pending', () => {
    const t = tree();
    expect(scrubPendingTurns(t)).toBe(t);
  });
});

import { describe, expect, it } from 'vitest';
import type { ChatTree } from '../api';
import { samePanelTree } from './chatSelectors';

const at = (h: number, m = 0) => new Date(2026, 5, 10, h, m).toISOString();
const tree = (chats: { id: string; title?: string; t: string }[], name = 'W'): ChatTree => ({
  workspaces: [
    {
      id: 'ws',
      name,
      chats: chats.map((c) => ({ id: c.id, title: c.title ?? c.id, turns: [], updatedAt: c.t })),
    },
  ],
  activeWorkspaceId: 'ws',
  activeChatId: chats[0]?.id ?? '',
});

describe('samePanelTree', () => {
  const base = tree([
    { id: 'a', t: at(10) },
    { id: 'b', t: at(9) },
  ]);
  it.each<[string, ChatTree, boolean]>([
    [
      'the newest chat written again the same day',
      tree([
        { id: 'a', t: at(10, 5) },
        { id: 'b', t: at(9) },
      ]),
      true,
    ],
    [
      'an older chat becoming the newest',
      tree([
        { id: 'a', t: at(10) },
        { id: 'b', t: at(11) },
      ]),
      false,
    ],
    [
      'the newest chat moving to another day',
      tree([
        { id: 'a', t: new Date(2026, 5, 11, 1).toISOString() },
        { id: 'b', t: at(9) },
      ]),
      false,
    ],
    [
      'a renamed chat',
      tree([
        { id: 'a', title: 'x', t: at(10) },
        { id: 'b', t: at(9) },
      ]),
      false,
    ],
    [
      'a renamed workspace',
      tree(
        [
          { id: 'a', t: at(10) },
          { id: 'b', t: at(9) },
        ],
        'V',
      ),
      false,
    ],
    [
      'a chat added',
      tree([
        { id: 'a', t: at(10) },
        { id: 'b', t: at(9) },
        { id: 'c', t: at(8) },
      ]),
      false,
    ],
  ])('%s', (_name, next, same) => {
    expect(samePanelTree(base, next)).toBe(same);
  });
});

import { describe, expect, it } from 'vitest';
import type { Chat, ChatTree } from '../api';
import * as ops from './chatTreeOps';

const NOW = '2026-06-01T12:00:00.000Z';
const chat = (id: string, updatedAt: string, extra: Partial<Chat> = {}): Chat => ({
  id,
  title: id,
  turns: [],
  updatedAt,
  ...extra,
});

function fixture(): ChatTree {
  return {
    workspaces: [
      {
        id: 'ws-a',
        name: 'A',
        chats: [
          chat('c1', '2026-05-01T00:00:00Z', { skillIds: ['s1'] }),
          chat('c2', '2026-05-03T00:00:00Z'),
        ],
      },
      { id: 'ws-b', name: 'B', chats: [chat('c3', '2026-05-02T00:00:00Z')] },
    ],
    activeWorkspaceId: 'ws-a',
    activeChatId: 'c1',
  };
}

describe('setChatList', () => {
  it('writes the list, bumps the chat and workspace times, keeps the rest', () => {
    const tree = fixture();
    const next = ops.setChatList(tree, 'c1', 'agentIds', ['a1'], NOW);
    const ws = next.workspaces[0]!;
    expect(ws.chats[0]).toMatchObject({ agentIds: ['a1'], updatedAt: NOW });
    expect(ws.updatedAt).toBe(NOW);
    // Untouched parts keep their identity.
    expect(next.workspaces[1]).toBe(tree.workspaces[1]);
    expect(ws.chats[1]).toBe(tree.workspaces[0]!.chats[1]);
  });

  it('stores an empty list as absent', () => {
    const next = ops.setChatList(fixture(), 'c1', 'skillIds', [], NOW);
    expect(next.workspaces[0]!.chats[0]).not.toHaveProperty('skillIds');
  });

  it.each([
    ['an equal list', 'c1', 'skillIds', ['s1']],
    ['an empty list over an absent one', 'c2', 'systemIds', []],
    ['an unknown chat', 'nope', 'skillIds', ['x']],
  ] as const)('changes nothing for %s (same tree back)', (_n, id, field, list) => {
    const tree = fixture();
    expect(ops.setChatList(tree, id, field, list, NOW)).toBe(tree);
  });
});

describe('selection and creation', () => {
  it('selecting a workspace opens its most recent chat; selecting a chat follows its workspace', () => {
    const tree = fixture();
    expect(ops.selectWorkspace(tree, 'ws-b')).toMatchObject({
      activeWorkspaceId: 'ws-b',
      activeChatId: 'c3',
    });
    expect(ops.selectWorkspace(ops.selectWorkspace(tree, 'ws-b'), 'ws-a').activeChatId).toBe('c2');
    expect(ops.selectChat(tree, 'c3')).toMatchObject({
      activeWorkspaceId: 'ws-b',
      activeChatId: 'c3',
    });
    expect(ops.selectChat(tree, 'c1')).toBe(tree);
  });

  it('a new chat goes to the top of the active workspace and becomes active', () => {
    const next = ops.createChat(fixture(), NOW);
    const first = next.workspaces[0]!.chats[0]!;
    expect(first).toMatchObject({ title: 'New chat', turns: [], createdAt: NOW });
    expect(first.id).toMatch(/^chat-[0-9a-f]{12}$/);
    expect(next.activeChatId).toBe(first.id);
  });

  it('a new workspace holds one new chat and becomes active', () => {
    const next = ops.createWorkspace(fixture(), NOW);
    const ws = next.workspaces[2]!;
    expect(ws.id).toMatch(/^ws-[0-9a-f]{12}$/);
    expect(ws.chats).toHaveLength(1);
    expect(next).toMatchObject({ activeWorkspaceId: ws.id, activeChatId: ws.chats[0]!.id });
  });

  it.each(['', '   '])('renaming to %j changes nothing; names are trimmed', (blank) => {
    const tree = fixture();
    expect(ops.renameWorkspace(tree, 'ws-a', blank, NOW)).toBe(tree);
    expect(ops.renameChat(tree, 'c1', blank, NOW)).toBe(tree);
    expect(ops.renameChat(tree, 'c1', '  Pricing  ', NOW).workspaces[0]!.chats[0]!.title).toBe(
      'Pricing',
    );
  });
});

describe('deletion', () => {
  it('deleting the active chat activates the most recent remaining one', () => {
    const next = ops.deleteChat(fixture(), 'c1', NOW);
    expect(next.workspaces[0]!.chats.map((c) => c.id)).toEqual(['c2']);
    expect(next.activeChatId).toBe('c2');
  });

  it('deleting the last chat of a workspace leaves a fresh chat in it', () => {
    const tree = ops.selectChat(fixture(), 'c3');
    const next = ops.deleteChat(tree, 'c3', NOW);
    const chats = next.workspaces[1]!.chats;
    expect(chats).toHaveLength(1);
    expect(chats[0]!.id).not.toBe('c3');
    expect(next.activeChatId).toBe(chats[0]!.id);
  });

  it('deleting a workspace reports its chats and moves to another one', () => {
    const { tree, removedChatIds } = ops.deleteWorkspace(fixture(), 'ws-a');
    expect(removedChatIds).toEqual(['c1', 'c2']);
    expect(tree).toMatchObject({ activeWorkspaceId: 'ws-b', activeChatId: 'c3' });
  });

  it('deleting an inactive workspace keeps the selection; the last one leaves an empty tree', () => {
    const { tree } = ops.deleteWorkspace(fixture(), 'ws-b');
    expect(tree).toMatchObject({ activeWorkspaceId: 'ws-a', activeChatId: 'c1' });
    const last = ops.deleteWorkspace(tree, 'ws-a').tree;
    expect(last).toEqual({ workspaces: [], activeWorkspaceId: '', activeChatId: '' });
  });
});

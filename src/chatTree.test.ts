import { describe, expect, it } from 'vitest';
import type { ChatTree } from './api';
import {
  newChatID,
  newConnectorID,
  newHeaderID,
  newModelID,
  newParameterID,
  newProviderID,
  newRequestID,
  newSystemID,
  newTurnID,
  newWebSearchProviderID,
  newWorkspaceID,
  repairChatTree,
  seedChatTree,
} from './chatTree';

describe('client-made ids', () => {
  it.each([
    ['workspace', newWorkspaceID, /^ws-[0-9a-f]{12}$/],
    ['chat', newChatID, /^chat-[0-9a-f]{12}$/],
    ['turn', newTurnID, /^t-[0-9a-f]{12}$/],
    ['request', newRequestID, /^req-[0-9a-f]{12}$/],
    ['provider', newProviderID, /^prov-[0-9a-f]{8}$/],
    ['model', newModelID, /^mdl-[0-9a-f]{8}$/],
    ['header', newHeaderID, /^hdr-[0-9a-f]{8}$/],
    ['connector', newConnectorID, /^conn-[0-9a-f]{8}$/],
    ['parameter', newParameterID, /^param-[0-9a-f]{8}$/],
    [
      'SAP system',
      newSystemID,
      /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/,
    ],
    ['web-search provider', newWebSearchProviderID, /^ws-new-[0-9a-z]{6}$/],
  ])('a %s id has its form and does not repeat', (_n, make, form) => {
    const ids = Array.from({ length: 200 }, make);
    for (const id of ids) expect(id).toMatch(form);
    expect(new Set(ids).size).toBe(ids.length);
  });

  it('falls back to base-36 characters without a UUID source', () => {
    const original = globalThis.crypto.randomUUID;
    Object.defineProperty(globalThis.crypto, 'randomUUID', {
      value: undefined,
      configurable: true,
    });
    try {
      expect(newProviderID()).toMatch(/^prov-[0-9a-z]{8}$/);
      expect(newSystemID()).toMatch(/^sys-[0-9a-z]{1,8}$/);
    } finally {
      Object.defineProperty(globalThis.crypto, 'randomUUID', {
        value: original,
        configurable: true,
      });
    }
  });
});

describe('seedChatTree', () => {
  it('is one active workspace with one active empty chat, fresh each time', () => {
    const a = seedChatTree();
    expect(a.workspaces).toHaveLength(1);
    const ws = a.workspaces[0]!;
    expect(ws.name).toBe('Workspace');
    expect(ws.chats).toHaveLength(1);
    expect(ws.chats[0]).toMatchObject({ title: 'New chat', turns: [] });
    expect(a.activeWorkspaceId).toBe(ws.id);
    expect(a.activeChatId).toBe(ws.chats[0]!.id);
    expect(ws.id).toMatch(/^ws-[0-9a-f]{12}$/);
    expect(seedChatTree().activeChatId).not.toBe(a.activeChatId);
  });
});

const turn = (id: string, role = 'user') => ({ id, role, content: id });
const valid = (): ChatTree => ({
  workspaces: [
    { id: 'w1', name: 'One', chats: [{ id: 'c1', title: 'A', turns: [turn('t1') as never] }] },
    { id: 'w2', name: 'Two', chats: [{ id: 'c2', title: 'B', turns: [] }] },
  ],
  activeWorkspaceId: 'w2',
  activeChatId: 'c2',
});

describe('repairChatTree', () => {
  it('returns an untouched valid tree itself', () => {
    const tree = valid();
    expect(repairChatTree(tree)).toBe(tree);
  });

  it.each([null, undefined, 'text', 42, [], { workspaces: null }, { workspaces: [1, 'x', null] }])(
    'seeds a fresh tree for %j',
    (stored) => {
      const tree = repairChatTree(stored);
      expect(tree.workspaces).toHaveLength(1);
      expect(tree.workspaces[0]!.chats).toHaveLength(1);
      expect(tree.activeChatId).toBe(tree.workspaces[0]!.chats[0]!.id);
    },
  );

  it('reads null lists as empty and keeps the other fields', () => {
    const stored = {
      workspaces: [
        {
          id: 'w1',
          name: 'One',
          color: 'red',
          chats: [{ id: 'c1', title: 'A', turns: null, systemIds: ['s'] }],
        },
      ],
      activeWorkspaceId: 'w1',
      activeChatId: 'c1',
    };
    const tree = repairChatTree(stored);
    expect(tree.workspaces[0]).toMatchObject({ color: 'red' });
    expect(tree.workspaces[0]!.chats[0]).toMatchObject({ id: 'c1', turns: [], systemIds: ['s'] });
  });

  it('drops non-objects and duplicate ids, the first one winning', () => {
    const stored = {
      workspaces: [
        {
          id: 'w1',
          name: 'One',
          chats: [
            {
              id: 'c1',
              title: 'first',
              turns: [turn('t1'), 'junk', turn('t1'), turn('t2', 'robot')],
            },
            7,
          ],
        },
        { id: 'w1', name: 'Copy', chats: [{ id: 'c9', title: 'lost with its copy', turns: [] }] },
        {
          id: 'w2',
          name: 'Two',
          chats: [
            { id: 'c1', title: 'duplicate chat', turns: [] },
            { id: 'c2', title: 'B', turns: [] },
          ],
        },
      ],
      activeWorkspaceId: 'w1',
      activeChatId: 'c1',
    };
    const tree = repairChatTree(stored);
    expect(tree.workspaces.map((w) => w.id)).toEqual(['w1', 'w2']);
    expect(tree.workspaces[0]!.chats.map((c) => c.title)).toEqual(['first']);
    expect(tree.workspaces[0]!.chats[0]!.turns.map((t) => t.id)).toEqual(['t1']);
    expect(tree.workspaces[1]!.chats.map((c) => c.id)).toEqual(['c2']);
  });

  it('gives a workspace without chats a new empty chat', () => {
    const tree = repairChatTree({
      workspaces: [{ id: 'w1', name: 'Empty', chats: [] }],
      activeWorkspaceId: 'w1',
      activeChatId: 'gone',
    });
    const chat = tree.workspaces[0]!.chats[0]!;
    expect(chat).toMatchObject({ title: 'New chat', turns: [] });
    expect(tree.activeChatId).toBe(chat.id);
  });

  it.each([
    [
      'an unknown active workspace follows the active chat',
      { activeWorkspaceId: 'x', activeChatId: 'c1' },
      ['w1', 'c1'],
    ],
    [
      'an active chat of another workspace falls back to its first chat',
      { activeWorkspaceId: 'w2', activeChatId: 'c1' },
      ['w2', 'c2'],
    ],
    [
      'both unknown fall back to the first workspace and chat',
      { activeWorkspaceId: 'x', activeChatId: 'y' },
      ['w1', 'c1'],
    ],
    ['both absent', { activeWorkspaceId: undefined, activeChatId: undefined }, ['w1', 'c1']],
  ])('%s', (_n, active, [ws, chat]) => {
    const tree = repairChatTree({ ...valid(), ...active });
    expect([tree.activeWorkspaceId, tree.activeChatId]).toEqual([ws, chat]);
  });

  it('fills missing ids, names, titles and contents', () => {
    const tree = repairChatTree({
      workspaces: [{ chats: [{ turns: [{ role: 'assistant' }] }] }],
      activeWorkspaceId: '',
      activeChatId: '',
    });
    const ws = tree.workspaces[0]!;
    expect(ws.id).toMatch(/^ws-[0-9a-f]{12}$/);
    expect(ws.name).toBe('Workspace');
    expect(ws.chats[0]!.id).toMatch(/^chat-/);
    expect(ws.chats[0]!.title).toBe('New chat');
    expect(ws.chats[0]!.turns[0]).toMatchObject({ role: 'assistant', content: '' });
    expect(ws.chats[0]!.turns[0]!.id).toMatch(/^t-[0-9a-f]{12}$/);
  });

  it('keeps the identity of untouched parts of a repaired tree and is stable once repaired', () => {
    const tree = valid();
    const stored = { ...tree, activeChatId: 'gone' };
    const repaired = repairChatTree(stored);
    expect(repaired).not.toBe(stored);
    expect(repaired.workspaces[0]).toBe(tree.workspaces[0]);
    expect(repairChatTree(repaired)).toBe(repaired);
  });

  it.each([
    ['a plain turn', { id: 't-1', role: 'user', content: 'hi', pending: false }, null],
    ['an error text', { id: 't-1', role: 'assistant', content: '', error: 'boom' }, null],
    ['no content', { id: 't-1', role: 'user' }, { content: '' }],
    [
      'an empty error',
      { id: 't-1', role: 'assistant', content: 'x', error: '' },
      { error: undefined },
    ],
    [
      'a flag that is text',
      { id: 't-1', role: 'user', content: 'x', pending: 'yes' },
      { pending: undefined },
    ],
    [
      'a time that is a number',
      { id: 't-1', role: 'user', content: 'x', createdAt: 5 },
      { createdAt: undefined },
    ],
    ['a field of its own', { id: 't-1', role: 'user', content: 'x', constructor: {} }, null],
  ])('a turn with %s is kept as it is only where nothing needs repair', (_, turn, change) => {
    const stored = {
      workspaces: [{ id: 'ws-1', name: 'W', chats: [{ id: 'c-1', title: 'C', turns: [turn] }] }],
      activeWorkspaceId: 'ws-1',
      activeChatId: 'c-1',
    };
    const out = repairChatTree(stored).workspaces[0]!.chats[0]!.turns[0]!;
    if (change === null) expect(out).toBe(turn);
    else expect(out).toEqual({ ...turn, ...change });
  });

  it('reads a null tool list as empty and drops non-object tool entries', () => {
    const stored = valid();
    (stored.workspaces[0]!.chats[0]!.turns[0] as unknown as Record<string, unknown>).tools = null;
    expect(repairChatTree(stored).workspaces[0]!.chats[0]!.turns[0]!.tools).toEqual([]);
    (stored.workspaces[0]!.chats[0]!.turns[0] as unknown as Record<string, unknown>).tools = [
      { toolCallId: 'a', toolName: 'T' },
      'x',
    ];
    expect(repairChatTree(stored).workspaces[0]!.chats[0]!.turns[0]!.tools).toEqual([
      { toolCallId: 'a', toolName: 'T' },
    ]);
  });
});

import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ChatEvent, ChatTree, ChatTurn } from './api';
import App from './App';
import { buildDemoOverrides } from './demoShowcase';
import { FakeBridgeClient } from './fakeBridge';

// Counts the renders of the frame's parts in the real application. Each part is
// wrapped so that a call of its function (a render) is tallied under its name, the
// turns under their ids.
const tally = vi.hoisted(() => {
  const counts = new Map<string, number>();
  type Fn = (props: never) => unknown;
  const wrap = (name: string, fn: Fn, keyOf?: (props: never) => string) => (props: never) => {
    const key = keyOf ? `${name}:${keyOf(props)}` : name;
    counts.set(key, (counts.get(key) ?? 0) + 1);
    return fn(props);
  };
  type Memo = { type: Fn; compare?: null | ((a: never, b: never) => boolean) };
  const wrapMemo = async (name: string, m: unknown, keyOf?: (p: never) => string) => {
    const { memo } = await import('react');
    const real = m as Memo;
    return memo(wrap(name, real.type, keyOf) as never, real.compare ?? undefined);
  };
  return { counts, wrap, wrapMemo };
});
vi.mock('./chat/transcript/TurnView', async (orig) => {
  const real = await orig<typeof import('./chat/transcript/TurnView')>();
  const turnId = (p: never) => (p as { turn: ChatTurn }).turn.id;
  return { ...real, TurnView: await tally.wrapMemo('TurnView', real.TurnView, turnId) };
});
vi.mock('./chat/ChatView', async (orig) => {
  const real = await orig<typeof import('./chat/ChatView')>();
  return { ...real, ChatView: await tally.wrapMemo('ChatView', real.ChatView) };
});
vi.mock('./chat/composer/ChatComposer', async (orig) => {
  const real = await orig<typeof import('./chat/composer/ChatComposer')>();
  return { ...real, ChatComposer: tally.wrap('ChatComposer', real.ChatComposer) };
});
vi.mock('./chat/composer/ModelMenu', async (orig) => {
  const real = await orig<typeof import('./chat/composer/ModelMenu')>();
  return { ...real, ModelMenu: tally.wrap('ModelMenu', real.ModelMenu) };
});
vi.mock('./chat/composer/ContextChip', async (orig) => {
  const real = await orig<typeof import('./chat/composer/ContextChip')>();
  return { ...real, ContextChip: tally.wrap('ContextChip', real.ContextChip) };
});
vi.mock('./chat/view/ChatHead', async (orig) => {
  const real = await orig<typeof import('./chat/view/ChatHead')>();
  return { ...real, ChatHead: tally.wrap('ChatHead', real.ChatHead) };
});
vi.mock('./chat/workspace/WorkspacePanel', async (orig) => {
  const real = await orig<typeof import('./chat/workspace/WorkspacePanel')>();
  return { ...real, WorkspacePanel: tally.wrap('WorkspacePanel', real.WorkspacePanel) };
});
vi.mock('./chat/notes/SessionNotesPanel', async (orig) => {
  const real = await orig<typeof import('./chat/notes/SessionNotesPanel')>();
  return { ...real, SessionNotesPanel: tally.wrap('SessionNotesPanel', real.SessionNotesPanel) };
});
vi.mock('./frame/SideNav', async (orig) => {
  const real = await orig<typeof import('./frame/SideNav')>();
  return { ...real, SideNav: tally.wrap('SideNav', real.SideNav) };
});
vi.mock('./frame/TopBar', async (orig) => {
  const real = await orig<typeof import('./frame/TopBar')>();
  return { ...real, TopBar: tally.wrap('TopBar', real.TopBar) };
});

const now = new Date().toISOString();
const history: ChatTurn[] = Array.from({ length: 6 }, (_, i) => ({
  id: `h${i}`,
  role: i % 2 ? 'assistant' : 'user',
  content: i % 2 ? `answer ${i}` : `question ${i}`,
}));
const TREE: ChatTree = {
  workspaces: [
    {
      id: 'ws-1',
      name: 'Workspace',
      chats: [
        { id: 'c-1', title: 'Long chat', turns: history, createdAt: now, updatedAt: now },
        { id: 'c-2', title: 'Other chat', turns: [], createdAt: now, updatedAt: now },
      ],
    },
  ],
  activeWorkspaceId: 'ws-1',
  activeChatId: 'c-1',
};

/** The demo bridge with a reply the test writes delta by delta. */
async function openChat() {
  const client = new FakeBridgeClient({ ...buildDemoOverrides(), chats: TREE });
  const reply: { emit?: (e: ChatEvent) => void; end?: (text: string) => void } = {};
  client.chat = (_req, onEvent) =>
    new Promise<string>((resolve) => {
      reply.emit = onEvent;
      reply.end = resolve;
    });
  render(
    <App
      client={client}
      flags={{ demo: true, debug: false, desktop: false, codingRun: false }}
      devBuild={false}
    />,
  );
  const input = await screen.findByRole('textbox', { name: 'Message the assistant' });
  await screen.findByText('answer 5');
  return { input, reply };
}

/** Lets the coalesced writes of the current frame reach the screen. */
const nextFrames = () => act(() => new Promise((r) => setTimeout(r, 120)));

const renderedParts = () => [...tally.counts.keys()].map((k) => k.split(':')[0]).sort();

afterEach(() => tally.counts.clear());

describe('render counts in the application', () => {
  it('a streaming delta renders only the streaming turn and the gauge', async () => {
    const { input, reply } = await openChat();
    fireEvent.change(input, { target: { value: 'hello' } });
    fireEvent.click(screen.getByRole('button', { name: 'Send' }));
    await waitFor(() => expect(reply.emit).toBeDefined());
    act(() => reply.emit!({ kind: 'assistant', text: 'first', step: 0 }));
    await nextFrames();
    const streaming = screen.getByText('first');
    expect(streaming).toBeInTheDocument();

    tally.counts.clear();
    for (let i = 0; i < 4; i++) {
      act(() => reply.emit!({ kind: 'assistant', text: ` more${i}`, step: 0 }));
      await nextFrames();
    }
    expect(screen.getByText('first more0 more1 more2 more3')).toBeInTheDocument();
    const turnKeys = [...tally.counts.keys()].filter((k) => k.startsWith('TurnView:'));
    expect(turnKeys).toHaveLength(1);
    expect(tally.counts.get(turnKeys[0]!)).toBeGreaterThanOrEqual(4);
    expect(renderedParts()).toEqual(['ContextChip', 'TurnView']);
  });

  it('a key renders at most the gauge; the composer renders when Send turns on or off', async () => {
    const { input } = await openChat();
    tally.counts.clear();
    // The first character enables Send: the composer and its footer draw once for it.
    fireEvent.change(input, { target: { value: 'a' } });
    fireEvent.change(input, { target: { value: 'ab' } });
    expect(renderedParts()).toEqual(['ChatComposer', 'ContextChip', 'ModelMenu']);
    expect(tally.counts.get('ChatComposer')).toBe(1);
    expect(tally.counts.get('ModelMenu')).toBe(1);
    // The estimate counts bytes by fours: 'ab' leaves the gauge where 'a' put it.
    expect(tally.counts.get('ContextChip')).toBe(1);
    tally.counts.clear();
    const chip = screen.getByRole('button', { name: /estimate/ });
    const before = chip.getAttribute('aria-label');
    for (const value of ['abc', 'abcd', 'abcde']) fireEvent.change(input, { target: { value } });
    expect(renderedParts()).toEqual(['ContextChip']);
    expect(tally.counts.get('ContextChip')).toBe(1);
    expect(chip.getAttribute('aria-label')).not.toBe(before);
    expect(screen.getByRole('button', { name: 'Send' })).toBeEnabled();
    // Back to blank turns Send off again.
    fireEvent.change(input, { target: { value: '  ' } });
    expect(screen.getByRole('button', { name: 'Send' })).toBeDisabled();
  });
});

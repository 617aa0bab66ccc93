import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ChatEvent, ChatRequest, ChatTree, ChatTurn } from '../../api';
import { ChatStreamManager, FRAME_MS, nextFrame } from './ChatStreamManager';
import { CUT_OFF_ERROR } from './events';
import { runReplyStream } from './runReplyStream';

/** A chat client whose replies the test plays by hand; aborting rejects like fetch does. */
class ScriptedChat {
  replies: {
    req: ChatRequest;
    emit: (e: ChatEvent) => void;
    end: (text?: string) => void;
    fail: (e: Error) => void;
    signal: AbortSignal;
  }[] = [];
  chat = (req: ChatRequest, onEvent: (e: ChatEvent) => void, signal?: AbortSignal) =>
    new Promise<string>((resolve, reject) => {
      signal!.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
      this.replies.push({
        req,
        emit: onEvent,
        end: (t = '') => resolve(t),
        fail: reject,
        signal: signal!,
      });
    });
  last() {
    return this.replies[this.replies.length - 1]!;
  }
}

const tick = () => new Promise((r) => setTimeout(r, 0));

/** Animation frames the test runs by hand. */
function manualFrames() {
  const waiting: (() => void)[] = [];
  let scheduled = 0;
  return {
    schedule: (f: () => void) => {
      scheduled++;
      waiting.push(f);
    },
    run: () => waiting.splice(0).forEach((f) => f()),
    scheduled: () => scheduled,
  };
}

function setup(viewed = 'c1', frames?: ReturnType<typeof manualFrames>) {
  const pendingTurn = (id: string): ChatTurn => ({
    id,
    role: 'assistant',
    content: '',
    pending: true,
  });
  let tree: ChatTree | null = {
    activeWorkspaceId: 'w',
    activeChatId: 'c1',
    workspaces: [
      {
        id: 'w',
        name: 'W',
        chats: [
          { id: 'c1', title: 'One', turns: [pendingTurn('a1')] },
          { id: 'c2', title: 'Two', turns: [pendingTurn('a2')] },
        ],
      },
    ],
  };
  const client = new ScriptedChat();
  const clock = { t: 0 };
  let writes = 0;
  const m = new ChatStreamManager(
    {
      client: () => client,
      setChatTree: () => (fn) => {
        writes++;
        tree = fn(tree);
      },
      scheduleFrame: frames?.schedule,
      now: () => clock.t,
    },
    viewed,
  );
  const turn = (chatId: string, i = 0) =>
    tree!.workspaces[0]!.chats.find((c) => c.id === chatId)!.turns[i]!;
  const run = (chatId: string, turnId: string) =>
    runReplyStream(m, chatId, turnId, { messages: [] });
  return {
    m,
    client,
    clock,
    turn,
    run,
    getTree: () => tree,
    setTree: (t: ChatTree | null) => (tree = t),
    pendingTurn,
    writes: () => writes,
  };
}

describe('ChatStreamManager', () => {
  it('streams two chats at once into their own turns; stopping one leaves the other', async () => {
    const { m, client, turn, run } = setup();
    const r1 = run('c1', 'a1');
    const r2 = run('c2', 'a2');
    const [one, two] = client.replies;
    one!.emit({ kind: 'assistant', text: 'one', step: 0 });
    two!.emit({ kind: 'assistant', text: 'two', step: 0 });
    expect(turn('c1').content).toBe('one');
    expect(turn('c2').content).toBe('two');
    expect(m.getSnapshot().streams).toEqual({ c1: 'running', c2: 'running' });

    m.stop('c1');
    await expect(r1).resolves.toEqual({ kind: 'aborted' });
    expect(turn('c1')).toMatchObject({ pending: false, stopped: true, content: 'one' });
    expect(m.busy('c1')).toBe(false);
    expect(m.busy('c2')).toBe(true);

    two!.emit({ kind: 'done', text: '', steps: 1 });
    two!.end();
    await expect(r2).resolves.toEqual({ kind: 'ended', sawTerminal: true });
    expect(turn('c2')).toMatchObject({ pending: false, content: 'two' });
    expect(m.getSnapshot().streams).toEqual({});
  });

  it('marks new activity only for terminal events of chats not viewed', async () => {
    const { m, client, run } = setup('c1');
    void run('c1', 'a1');
    void run('c2', 'a2');
    const [one, two] = client.replies;
    two!.emit({ kind: 'assistant', text: 'x', step: 0 });
    expect(m.hasNewActivity('c2')).toBe(false);
    one!.emit({ kind: 'done', text: 'ok', steps: 1 });
    two!.emit({ kind: 'done', text: 'ok', steps: 1 });
    expect(m.getSnapshot().pendingActivity).toEqual({ c2: true });
    m.markSeen('c2');
    expect(m.hasNewActivity('c2')).toBe(false);
  });

  it('does not mark a chat opened from the panel before the next render', () => {
    const { m, client, run } = setup('c1');
    void run('c2', 'a2');
    m.markSeen('c2');
    client.last().emit({ kind: 'error', err: 'x' });
    expect(m.hasNewActivity('c2')).toBe(false);
  });

  it('dispose cancels the reply and leaves no marks', async () => {
    const { m, client, run } = setup('c1');
    const r = run('c2', 'a2');
    client.last().emit({ kind: 'done', text: 'x', steps: 0 });
    expect(m.hasNewActivity('c2')).toBe(true);
    m.dispose('c2');
    expect(client.last().signal.aborted).toBe(true);
    expect(m.getSnapshot()).toEqual({ streams: {}, pendingActivity: {} });
    await r;
    expect(m.getSnapshot()).toEqual({ streams: {}, pendingActivity: {} });
  });

  it('a newer reply stops the older one and keeps the chat running', async () => {
    const { m, client, turn, run, getTree, setTree, pendingTurn } = setup();
    const first = run('c1', 'a1');
    client.last().emit({ kind: 'assistant', text: 'old', step: 0 });
    const t = getTree()!;
    setTree({
      ...t,
      workspaces: [
        {
          ...t.workspaces[0]!,
          chats: t.workspaces[0]!.chats.map((c) =>
            c.id === 'c1' ? { ...c, turns: [...c.turns, pendingTurn('b1')] } : c,
          ),
        },
      ],
    });
    const second = run('c1', 'b1');
    await expect(first).resolves.toEqual({ kind: 'aborted' });
    expect(turn('c1', 0)).toMatchObject({ stopped: true, content: 'old' });
    expect(m.busy('c1')).toBe(true);
    client.last().emit({ kind: 'assistant', text: 'new', step: 0 });
    expect(turn('c1', 1).content).toBe('new');
    client.last().end();
    await second;
    expect(m.busy('c1')).toBe(false);
  });

  it('a stream ending without a terminal event leaves an error, not a working turn', async () => {
    const { m, client, turn, run } = setup();
    const r = run('c1', 'a1');
    client.last().emit({ kind: 'assistant', text: 'half', step: 0 });
    client.last().end();
    await r;
    expect(turn('c1')).toMatchObject({ pending: false, error: CUT_OFF_ERROR, content: 'half' });
    expect(m.busy('c1')).toBe(false);
  });

  it('passes a failure on and records it on the turn', async () => {
    const { client, turn, run } = setup();
    const r = run('c1', 'a1');
    client.last().fail(new Error('chat: unexpected content-type text/html'));
    await expect(r).resolves.toEqual({
      kind: 'failed',
      message: 'chat: unexpected content-type text/html',
    });
    expect(turn('c1')).toMatchObject({
      pending: false,
      error: 'chat: unexpected content-type text/html',
    });
  });

  it('settles as stopped when an aborted client resolves quietly', async () => {
    const client = {
      chat: (_r: ChatRequest, _e: (e: ChatEvent) => void, s?: AbortSignal) =>
        new Promise<string>((res) => s!.addEventListener('abort', () => res(''))),
    };
    const m = new ChatStreamManager({ client: () => client, setChatTree: () => () => {} });
    const p = m.streamChat('c', { messages: [] }, () => {});
    m.stop('c');
    await expect(p).rejects.toMatchObject({ name: 'AbortError' });
  });

  it('drops events whose turn is gone and never touches another chat', async () => {
    const { client, run, getTree, setTree } = setup();
    void run('c1', 'a1');
    const before = getTree()!;
    setTree({
      ...before,
      workspaces: [
        {
          ...before.workspaces[0]!,
          chats: before.workspaces[0]!.chats.filter((c) => c.id !== 'c1'),
        },
      ],
    });
    const after = getTree();
    client.last().emit({ kind: 'assistant', text: 'lost', step: 0 });
    expect(getTree()).toBe(after);
    await tick();
  });

  it('keeps writing and toasting after the view is gone, but drops view effects', async () => {
    const { m, client, turn } = setup();
    const toasts: string[] = [];
    const said: string[] = [];
    let mounted = true;
    const r = runReplyStream(
      m,
      'c1',
      'a1',
      { messages: [] },
      {
        notify: (t) => toasts.push(t.text),
        view: () => (mounted ? { announce: (s) => said.push(s) } : null),
      },
    );
    const reply = client.last();
    reply.emit({ kind: 'assistant', text: 'tok', step: 0 });
    reply.emit({
      kind: 'compacted',
      phase: 'proactive',
      beforeTokens: 2000,
      afterTokens: 1000,
      budget: 1,
      recovered: false,
    });
    expect(said).toEqual([]);
    mounted = false;
    reply.emit({
      kind: 'compacted',
      phase: 'reactive',
      beforeTokens: 2000,
      afterTokens: 1000,
      budget: 1,
      recovered: true,
    });
    reply.emit({ kind: 'done', text: 'final', steps: 1 });
    reply.end('final');
    await r;
    expect(turn('c1')).toMatchObject({ content: 'final', pending: false });
    expect(toasts).toHaveLength(2);
    expect(said).toEqual([]);
  });

  it('announces completions and a stop, never deltas', async () => {
    const { m, client } = setup();
    const said: string[] = [];
    const r = runReplyStream(
      m,
      'c1',
      'a1',
      { messages: [] },
      { view: () => ({ announce: (s) => said.push(s) }) },
    );
    client.last().emit({ kind: 'assistant', text: 'tok', step: 0 });
    client.last().emit({ kind: 'plan_proposed', text: '1. x', step: 0 });
    m.stop('c1');
    await r;
    expect(said).toEqual(['Plan proposed — awaiting approval.', 'Stopped.']);
  });

  it('notifies listeners only when a mark changes', () => {
    const { m } = setup();
    let calls = 0;
    const off = m.subscribe(() => calls++);
    m.markSeen('c1');
    m.dispose('nobody');
    expect(calls).toBe(0);
    off();
  });
});

describe('coalescing reply writes', () => {
  const delta = (text: string): ChatEvent => ({ kind: 'assistant', text, step: 0 });
  /** One delta per character of `text`, `ms` apart on the setup's clock. */
  const emitEvery = (s: ReturnType<typeof setup>, ms: number, text: string) => {
    for (const t of text) {
      s.client.last().emit(delta(t));
      s.clock.t += ms;
    }
  };

  it('writes the first delta at once and the rest of the frame in one update', () => {
    const frames = manualFrames();
    const { client, clock, turn, run, writes } = setup('c1', frames);
    void run('c1', 'a1');
    const reply = client.last();
    reply.emit(delta('a'));
    expect(turn('c1').content).toBe('a');
    expect(writes()).toBe(1);
    for (const t of ['b', 'c', 'd']) reply.emit(delta(t));
    expect(turn('c1').content).toBe('a');
    expect(writes()).toBe(1);
    clock.t += 10;
    frames.run();
    expect(turn('c1').content).toBe('abcd');
    expect(writes()).toBe(2);
    // A steady stream keeps to one write a frame.
    clock.t += 10;
    reply.emit(delta('e'));
    expect(writes()).toBe(2);
    clock.t += 10;
    frames.run();
    expect(turn('c1').content).toBe('abcde');
    // A frame with nothing waiting writes nothing, and a delta a frame later goes at once.
    frames.run();
    expect(writes()).toBe(3);
    clock.t += FRAME_MS;
    reply.emit(delta('f'));
    expect(turn('c1').content).toBe('abcdef');
    expect(writes()).toBe(4);
  });

  it('writes deltas slower than the frame rate at once, asking for no frame', () => {
    const frames = manualFrames();
    const s = setup('c1', frames);
    void s.run('c1', 'a1');
    emitEvery(s, 20, 'abcd');
    expect(s.turn('c1').content).toBe('abcd');
    expect(s.writes()).toBe(4);
    expect(frames.scheduled()).toBe(0);
  });

  it('in a hidden window, writes deltas no more often than its frame timer runs', () => {
    const hidden = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
    try {
      const frames = manualFrames();
      const s = setup('c1', frames);
      void s.run('c1', 'a1');
      emitEvery(s, 20, 'abcd');
      expect(s.writes()).toBe(1);
      s.clock.t += 100;
      frames.run();
      expect(s.turn('c1').content).toBe('abcd');
      expect(s.writes()).toBe(2);
    } finally {
      hidden.mockRestore();
    }
  });

  it('puts the waiting deltas of several chats into one update', () => {
    const frames = manualFrames();
    const { client, turn, run, writes } = setup('c1', frames);
    void run('c1', 'a1');
    void run('c2', 'a2');
    const [one, two] = client.replies;
    one!.emit(delta('1'));
    two!.emit(delta('2'));
    one!.emit(delta('1'));
    two!.emit(delta('2'));
    expect(writes()).toBe(2);
    frames.run();
    expect(writes()).toBe(3);
    expect([turn('c1').content, turn('c2').content]).toEqual(['11', '22']);
  });

  it.each<[string, ChatEvent, Partial<ChatTurn>]>([
    ['done', { kind: 'done', text: '', steps: 1 }, { content: 'ab', pending: false }],
    ['error', { kind: 'error', err: 'boom' }, { content: 'ab', pending: false, error: 'boom' }],
    [
      'plan_proposed',
      { kind: 'plan_proposed', text: '', step: 0 },
      { content: 'ab', pending: false, plan: { text: 'ab', status: 'pending' } },
    ],
    [
      'invite_proposed',
      {
        kind: 'invite_proposed',
        proposal: { kind: 'skill', id: 's', title: 'T', icon: '', reason: '', confidence: 1 },
      },
      { content: '', pending: false, invite: expect.objectContaining({ status: 'pending' }) },
    ],
  ])('a %s event flushes the waiting deltas and itself at once', (_k, terminal, want) => {
    const frames = manualFrames();
    const { client, turn, run } = setup('c1', frames);
    void run('c1', 'a1');
    client.last().emit(delta('a'));
    client.last().emit(delta('b'));
    client.last().emit(terminal);
    expect(turn('c1')).toMatchObject(want);
  });

  it('Stop shows the partial text at once and settles it as stopped', async () => {
    const frames = manualFrames();
    const { m, client, turn, run } = setup('c1', frames);
    const r = run('c1', 'a1');
    client.last().emit(delta('a'));
    client.last().emit(delta('b'));
    m.stop('c1');
    expect(turn('c1').content).toBe('ab');
    await r;
    expect(turn('c1')).toMatchObject({ content: 'ab', pending: false, stopped: true });
  });

  it('a write outside the reply lands after the waiting deltas, in order', () => {
    const frames = manualFrames();
    const { m, client, turn, run } = setup('c1', frames);
    void run('c1', 'a1');
    client.last().emit(delta('a'));
    client.last().emit(delta('b'));
    m.setTurnsFor('c1')((turns) => turns.map((t) => ({ ...t, content: `${t.content}!` })));
    expect(turn('c1').content).toBe('ab!');
    // Nothing is written twice when the frame comes.
    frames.run();
    expect(turn('c1').content).toBe('ab!');
  });
});

describe('nextFrame', () => {
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it.each([
    ['frames run', true],
    ['no frame comes (hidden window)', false],
  ])('runs once when %s', (_k, framesRun) => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal('requestAnimationFrame', (f: FrameRequestCallback) => frames.push(f));
    vi.stubGlobal('cancelAnimationFrame', () => {});
    const flush = vi.fn();
    nextFrame(flush);
    expect(flush).not.toHaveBeenCalled();
    if (framesRun) frames.forEach((f) => f(0));
    vi.advanceTimersByTime(1000);
    frames.forEach((f) => f(0));
    expect(flush).toHaveBeenCalledTimes(1);
  });

  it('falls back to a timer where there are no animation frames', () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    vi.stubGlobal('requestAnimationFrame', undefined);
    const flush = vi.fn();
    nextFrame(flush);
    vi.advanceTimersByTime(0);
    expect(flush).toHaveBeenCalledTimes(1);
  });
});

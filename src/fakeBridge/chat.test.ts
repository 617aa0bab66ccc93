import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { vi } from 'vitest';
import type { ChatEvent, ChatRequest } from '../api';
import { estimateTokens } from '../contextTokens';
import { FakeBridgeClient, preloadDemoReplies } from './FakeBridgeClient';
import type { FakeBridgeOptions } from './options';

const ask = (extra: Partial<ChatRequest> = {}): ChatRequest => ({
  messages: [{ role: 'user', content: 'How many company codes?' }],
  ...extra,
});

/** Runs one reply to its end under fake timers; each frame is stamped with its delivery time. */
async function reply(opts: FakeBridgeOptions, req: ChatRequest, signal?: AbortSignal) {
  const client = new FakeBridgeClient(opts);
  const frames: { at: number; e: ChatEvent }[] = [];
  const start = Date.now();
  const done = client.chat(req, (e) => frames.push({ at: Date.now() - start, e }), signal);
  const settled = done.then(
    (text) => ({ text, error: undefined }),
    (error: unknown) => ({ text: undefined, error }),
  );
  await vi.runAllTimersAsync();
  return { client, frames, kinds: frames.map((f) => f.e.kind), ...(await settled) };
}

// The scripted replies load on first use: load them before fake timers take over.
beforeAll(() => preloadDemoReplies());
beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('canned reply', () => {
  it('answers the default sequence at once when not paced', async () => {
    const { frames, kinds, text, client } = await reply({}, ask({ model: 'gpt-4o' }));
    expect(kinds).toEqual(['meta', 'prompt_estimate', 'tool_call', 'tool_result', 'usage', 'done']);
    expect(frames.every((f) => f.at === 0)).toBe(true);
    expect(text).toBe('T001 has 2 company codes.');
    expect(client.lastChatRequest?.model).toBe('gpt-4o');

    const estimate = frames[1]?.e;
    const expected = 2 * estimateTokens([{ role: 'user', content: 'How many company codes?' }]);
    expect(estimate).toMatchObject({ kind: 'prompt_estimate', model: 'gpt-4o', tokens: expected });
  });

  it('paces the reply on its timeline and streams the answer in two chunks', async () => {
    const { frames, text } = await reply({ chatPaced: true }, ask());
    expect(frames.map((f) => [f.e.kind, f.at])).toEqual([
      ['meta', 0],
      ['prompt_estimate', 120],
      ['tool_call', 240],
      ['tool_result', 690],
      ['usage', 810],
      ['assistant', 930],
      ['assistant', 1050],
      ['done', 1170],
    ]);
    const chunks = frames
      .filter((f) => f.e.kind === 'assistant')
      .map((f) => (f.e as { text: string }).text);
    expect(chunks).toEqual(['T001 has 2 c', 'ompany codes.']);
    expect(chunks.join('')).toBe(text);
  });

  it('aborting during the wait after the tool call ends the reply before its result', async () => {
    const ctl = new AbortController();
    const client = new FakeBridgeClient({ chatPaced: true });
    const kinds: string[] = [];
    const done = client.chat(ask(), (e) => kinds.push(e.kind), ctl.signal);
    const outcome = done.catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(300);
    expect(kinds.at(-1)).toBe('tool_call');
    ctl.abort();
    const err = (await outcome) as Error;
    expect(err.name).toBe('AbortError');
    expect(err.message).toBe('Aborted');
    await vi.runAllTimersAsync();
    expect(kinds).toEqual(['meta', 'prompt_estimate', 'tool_call']);
  });

  it.each([
    ['no attachment', {}, true],
    ['a skill', { skillIds: ['abap-code-review'] }, false],
    ['an agent', { agentIds: ['fit-gap-analyst'] }, false],
    ['skipAutoAttach', { skipAutoAttach: true }, false],
  ])(
    'with %s the reply auto-activates (%s) and, with invitations on, invites',
    async (_, extra, attaches) => {
      const { frames, text } = await reply({ chatInvite: true }, ask(extra));
      const meta = frames[0]?.e as { autoActivatedSkill?: { id: string } };
      expect(meta.autoActivatedSkill?.id).toBe(attaches ? 'system-health-check' : undefined);
      const last = frames.at(-1)?.e;
      expect(last?.kind).toBe(attaches ? 'invite_proposed' : 'done');
      expect(text).toBe(attaches ? '' : 'T001 has 2 company codes.');
    },
  );

  it('plan mode wins over an invitation and resolves with empty text', async () => {
    const { frames, text } = await reply(
      { chatInvite: true, chatPaced: true },
      ask({ planMode: true }),
    );
    const last = frames.at(-1);
    expect(last?.e.kind).toBe('plan_proposed');
    expect(last?.at).toBe(930);
    expect(frames.some((f) => f.e.kind === 'assistant')).toBe(false);
    expect((last?.e as { text: string }).text).toMatch(/^Goal: add a validation method/);
    expect(text).toBe('');
  });

  it('targets the first system on both tool frames', async () => {
    const { frames } = await reply({}, ask({ systemIds: ['sys-dev', 'sys-prd'] }));
    expect(frames[0]?.e).toMatchObject({ systemIds: ['sys-dev', 'sys-prd'] });
    const tools = frames.filter((f) => f.e.kind === 'tool_call' || f.e.kind === 'tool_result');
    expect(tools.map((f) => (f.e as { systemId?: string }).systemId)).toEqual([
      'sys-dev',
      'sys-dev',
    ]);
  });

  it('custom frames are the reply exactly, never paced', async () => {
    const custom: ChatEvent[] = [{ kind: 'error', err: 'boom' }];
    const { frames, text } = await reply(
      { chatEvents: custom, chatPaced: true },
      ask({ planMode: true }),
    );
    expect(frames).toEqual([{ at: 0, e: { kind: 'error', err: 'boom' } }]);
    expect(text).toBe('');
  });

  it('holding replies fail only on abort', async () => {
    const ctl = new AbortController();
    const client = new FakeBridgeClient({ chatBlock: true });
    let settled = false;
    const done = client.chat(ask(), () => {}, ctl.signal).finally(() => (settled = true));
    const outcome = done.catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(settled).toBe(false);
    ctl.abort();
    expect(((await outcome) as Error).name).toBe('AbortError');
  });
});

describe('build mode', () => {
  it('without an active brief proposes a starter specification', async () => {
    const { text } = await reply({}, ask({ buildMode: true, projectId: 'proj-demo' }));
    expect(text).toMatch(/^Here's a starter spec for this project\.\n\n```spec\n# Project\n/);
    expect(text?.endsWith('```\n')).toBe(true);
  });

  it('opens two questions once on an active brief, then only acknowledges', async () => {
    const client = new FakeBridgeClient();
    await client.startBrief({ projectId: 'proj-demo' });
    const req = ask({ buildMode: true, projectId: 'proj-demo' });
    const first = client.chat(req, () => {});
    await vi.runAllTimersAsync();
    expect(await first).toMatch(/I've opened two questions for you:/);
    const brief = await client.getBriefState('proj-demo');
    expect(brief.questions.map((q) => [q.id, q.category, q.blocking, q.status])).toEqual([
      ['q-1', 'goals', true, 'open'],
      ['q-2', 'actors', true, 'open'],
    ]);
    expect(brief.version).toBe(2);

    const second = client.chat(req, () => {});
    await vi.runAllTimersAsync();
    expect(await second).toMatch(/^Got it\./);
    const after = await client.getBriefState('proj-demo');
    expect(after.questions).toHaveLength(2);
    expect(after.version).toBe(2);
  });

  it('a build request without a project leaves the reply unchanged', async () => {
    const { text } = await reply({}, ask({ buildMode: true }));
    expect(text).toBe('T001 has 2 company codes.');
  });
});

import { describe, expect, it } from 'vitest';
import type { ChatEvent, ChatTurn } from '../../api';
import { applyChatEvent, CUT_OFF_ERROR, liveStatusFor, settleTurn } from './events';

const pending = (over: Partial<ChatTurn> = {}): ChatTurn => ({
  id: 'a',
  role: 'assistant',
  content: '',
  pending: true,
  ...over,
});
const call = { toolCallId: 'c1', toolName: 'GetClass', args: { name: 'Z' } };
const proposal = { kind: 'skill' as const, id: 's', title: 'Pricing', icon: '💶' };

describe('applyChatEvent', () => {
  it.each<[string, Partial<ChatTurn>, ChatEvent, Partial<ChatTurn>]>([
    ['assistant into empty', {}, { kind: 'assistant', text: 'Hi', step: 0 }, { content: 'Hi' }],
    [
      'assistant appends',
      { content: 'Hi' },
      { kind: 'assistant', text: ' there', step: 0 },
      { content: 'Hi there' },
    ],
    [
      'tool_call appends',
      {},
      {
        kind: 'tool_call',
        toolCallId: 'c1',
        toolName: 'GetClass',
        arguments: { name: 'Z' },
        step: 0,
        systemId: 'S1',
      },
      { tools: [{ ...call, systemId: 'S1' }] },
    ],
    [
      'tool_result fills its call',
      { tools: [call] },
      {
        kind: 'tool_result',
        toolCallId: 'c1',
        toolName: 'GetClass',
        result: 'ok',
        isError: false,
        denied: true,
        step: 0,
      },
      { tools: [{ ...call, result: 'ok', isError: false, denied: true }] },
    ],
    [
      'tool_result keeps own system when absent',
      { tools: [{ ...call, systemId: 'S1' }] },
      {
        kind: 'tool_result',
        toolCallId: 'c1',
        toolName: 'GetClass',
        result: 'r',
        isError: true,
        denied: false,
        step: 0,
      },
      { tools: [{ ...call, systemId: 'S1', result: 'r', isError: true, denied: false }] },
    ],
    [
      'tool_attempt appends an attempt',
      { tools: [call] },
      {
        kind: 'tool_attempt',
        toolCallId: 'c1',
        phase: 'retried',
        attempt: 2,
        ok: true,
        result: 'x',
        systemId: 'S2',
      },
      {
        tools: [
          {
            ...call,
            systemId: 'S2',
            attempts: [{ phase: 'retried', attempt: 2, ok: true, result: 'x' }],
          },
        ],
      },
    ],
    [
      'done with text replaces',
      { content: 'partial' },
      { kind: 'done', text: 'final', steps: 1 },
      { content: 'final', pending: false },
    ],
    [
      'done with empty text keeps the stream',
      { content: 'streamed' },
      { kind: 'done', text: '', steps: 1 },
      { content: 'streamed', pending: false },
    ],
    [
      'usage adds to the sums',
      { usage: { promptTokens: 1, completionTokens: 2, totalTokens: 3 } },
      { kind: 'usage', promptTokens: 10, completionTokens: 20, totalTokens: 30 },
      { usage: { promptTokens: 11, completionTokens: 22, totalTokens: 33 } },
    ],
    [
      'usage starts from zero',
      {},
      { kind: 'usage', promptTokens: 5, completionTokens: 1, totalTokens: 6 },
      { usage: { promptTokens: 5, completionTokens: 1, totalTokens: 6 } },
    ],
    [
      'prompt_estimate',
      {},
      { kind: 'prompt_estimate', tokens: 900, contextWindow: 8000, model: 'm' },
      { promptEstimate: { tokens: 900, contextWindow: 8000 } },
    ],
    [
      'plan_proposed with text',
      { content: 'x' },
      { kind: 'plan_proposed', text: '1. do', step: 0 },
      { content: '1. do', pending: false, plan: { text: '1. do', status: 'pending' } },
    ],
    [
      'plan_proposed without text uses the content',
      { content: 'plan so far' },
      { kind: 'plan_proposed', text: '', step: 0 },
      { content: 'plan so far', pending: false, plan: { text: 'plan so far', status: 'pending' } },
    ],
    [
      'invite_proposed drops the streamed text',
      { content: 'streamed' },
      { kind: 'invite_proposed', proposal },
      { content: '', pending: false, invite: { proposal, status: 'pending' } },
    ],
    [
      'error keeps the content',
      { content: 'half' },
      { kind: 'error', err: 'boom' },
      { content: 'half', pending: false, error: 'boom' },
    ],
  ])('%s', (_n, before, event, after) => {
    const turn = pending(before);
    const out = applyChatEvent(turn, event);
    expect(out).toEqual({ ...turn, ...after });
    expect(turn).toEqual(pending(before));
  });

  it.each<[string, Partial<ChatTurn>, ChatEvent]>([
    ['meta', {}, { kind: 'meta', personaId: 'p', scope: 's', model: 'm' }],
    [
      'compacted',
      {},
      {
        kind: 'compacted',
        phase: 'proactive',
        beforeTokens: 1,
        afterTokens: 1,
        budget: 1,
        recovered: false,
      },
    ],
    [
      'tool_result for an unknown call',
      { tools: [call] },
      {
        kind: 'tool_result',
        toolCallId: 'zz',
        toolName: 'x',
        result: 'r',
        isError: false,
        denied: false,
        step: 0,
      },
    ],
    [
      'tool_attempt without tools',
      {},
      { kind: 'tool_attempt', toolCallId: 'zz', phase: 'clean_error', attempt: 1 },
    ],
    ['an event of an unknown kind', {}, { kind: 'thinking', text: 'x' } as unknown as ChatEvent],
  ])('%s leaves the very turn', (_n, before, event) => {
    const turn = pending(before);
    expect(applyChatEvent(turn, event)).toBe(turn);
  });
});

describe('liveStatusFor', () => {
  it.each<[ChatEvent, string | null]>([
    [{ kind: 'done', text: '', steps: 0 }, 'Reply ready.'],
    [{ kind: 'plan_proposed', text: '', step: 0 }, 'Plan proposed — awaiting approval.'],
    [{ kind: 'invite_proposed', proposal }, 'Invite — bring in Pricing?'],
    [{ kind: 'error', err: 'x' }, 'Reply failed.'],
    [{ kind: 'assistant', text: 'tok', step: 0 }, null],
  ])('%j → %s', (e, want) => {
    expect(liveStatusFor(e)).toBe(want);
  });
});

describe('settleTurn', () => {
  it.each([
    [
      'abort stops and keeps text',
      { kind: 'aborted' } as const,
      { pending: false, stopped: true, content: 'half' },
    ],
    [
      'failure records the message',
      { kind: 'failed', message: 'chat: no response stream' } as const,
      { pending: false, error: 'chat: no response stream', content: 'half' },
    ],
    [
      'cut off without terminal is an error',
      { kind: 'ended', sawTerminal: false } as const,
      { pending: false, error: CUT_OFF_ERROR, content: 'half' },
    ],
  ])('%s', (_n, outcome, want) => {
    expect(settleTurn(pending({ content: 'half' }), outcome)).toMatchObject(want);
  });

  it('leaves a turn a terminal event already settled', () => {
    const done = pending({ pending: false, content: 'final' });
    expect(settleTurn(done, { kind: 'ended', sawTerminal: true })).toBe(done);
  });
});

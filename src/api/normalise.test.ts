import { describe, expect, it } from 'vitest';
import {
  asText,
  isChatTreeAnswer,
  normaliseAgents,
  normaliseChatEvent,
  normaliseReadiness,
  normaliseSkills,
  normaliseState,
  normaliseToolInteraction,
} from './normalise';

describe('reply events of the wrong shape read as declared events', () => {
  it.each([
    [
      'error with an object err',
      'error',
      { err: { message: 'boom' } },
      { kind: 'error', err: 'boom' },
    ],
    ['error without err', 'error', {}, { kind: 'error', err: 'The reply failed.' }],
    [
      'tool_call with a numeric toolName and list arguments',
      'tool_call',
      { toolCallId: 'c1', toolName: 42, arguments: ['x'], step: '2' },
      { kind: 'tool_call', toolCallId: 'c1', toolName: '42', arguments: {}, step: 0 },
    ],
    [
      'plan_proposed whose text is a list',
      'plan_proposed',
      { text: ['a', 'b'], step: 1 },
      { kind: 'plan_proposed', text: '["a","b"]', step: 1 },
    ],
    [
      'assistant with a numeric text',
      'assistant',
      { text: 7 },
      { kind: 'assistant', text: '7', step: 0 },
    ],
    ['done with a null text', 'done', { text: null }, { kind: 'done', text: '', steps: 0 }],
    [
      'tool_result with string flags',
      'tool_result',
      { toolCallId: 'c1', result: { rows: 1 }, isError: 'yes', denied: 1 },
      {
        kind: 'tool_result',
        toolCallId: 'c1',
        toolName: '',
        result: '{"rows":1}',
        isError: false,
        denied: false,
        step: 0,
      },
    ],
    [
      'meta with a non-list skillIds',
      'meta',
      { personaId: 'dev', skillIds: 'a', autoActivatedSkill: 'x' },
      { kind: 'meta', personaId: 'dev', scope: '', model: '' },
    ],
    [
      'usage with text numbers',
      'usage',
      { promptTokens: '5', totalTokens: 9 },
      { kind: 'usage', promptTokens: 0, completionTokens: 0, totalTokens: 9 },
    ],
  ])('%s', (_n, kind, data, event) => {
    expect(normaliseChatEvent(kind, data)).toEqual(event);
  });

  it.each([
    ['an unknown kind', 'thinking', { text: 'x' }],
    ['the default kind of a frame without an event line', 'message', { text: 'x' }],
    ['invite_proposed without proposal', 'invite_proposed', {}],
    [
      'invite_proposed with a proposal of an unknown kind',
      'invite_proposed',
      { proposal: { kind: 'x', id: 'a' } },
    ],
    ['tool_call without an id', 'tool_call', { toolName: 'T' }],
    ['tool_attempt of an unknown phase', 'tool_attempt', { toolCallId: 'c', phase: 'guess' }],
  ])('drops %s', (_n, kind, data) => {
    expect(normaliseChatEvent(kind, data)).toBeUndefined();
  });

  it('keeps a well-formed invite and tool attempt whole', () => {
    const proposal = { kind: 'skill', id: 's1', title: 'Skill', icon: '🧭', confidence: 0.8 };
    expect(normaliseChatEvent('invite_proposed', { proposal, step: 3 })).toEqual({
      kind: 'invite_proposed',
      proposal,
      step: 3,
    });
    expect(
      normaliseChatEvent('tool_attempt', {
        toolCallId: 'c',
        phase: 'rewritten',
        attempt: 2,
        rewritten: { sql_query: 'SELECT 1' },
        ok: true,
      }),
    ).toEqual({
      kind: 'tool_attempt',
      toolCallId: 'c',
      phase: 'rewritten',
      attempt: 2,
      rewritten: { sql_query: 'SELECT 1' },
      ok: true,
    });
  });
});

describe('stored tool calls', () => {
  it('reads wrong-typed fields as text and drops broken attempts', () => {
    expect(
      normaliseToolInteraction({
        toolCallId: 5,
        toolName: null,
        args: 'x',
        result: 3,
        attempts: [null, { phase: 'retried', attempt: 1 }],
      }),
    ).toEqual({
      toolCallId: '5',
      toolName: '',
      result: '3',
      attempts: [{ phase: 'retried', attempt: 1 }],
    });
    expect(normaliseToolInteraction({ toolName: 'T' })).toBeUndefined();
  });
});

describe('answers of the boot loads', () => {
  const engine = { state: 'ready', personaId: 'dev', workspaceId: 'w' };

  it.each([
    ['null', null],
    ['a list', []],
    ['an error object', { error: 'database is locked' }],
    ['an engine of an unknown state', { engine: { state: 'melting' } }],
  ])('a state answer that is %s is no state', (_n, body) => {
    expect(normaliseState(body)).toBeUndefined();
  });

  it('reads personas sent as an object as none, and drops personas without an id', () => {
    expect(normaliseState({ engine, personas: { dev: {} } })?.personas).toEqual([]);
    const personas = normaliseState({
      engine,
      personas: [null, { displayName: 'x' }, { id: 'p', readOnly: 'yes' }],
    })?.personas;
    expect(personas).toEqual([
      {
        id: 'p',
        displayName: 'p',
        description: '',
        panels: [],
        scopes: [],
        safetyLabel: '',
        readOnly: false,
        guardedWrite: false,
      },
    ]);
  });

  it('readiness: null is no answer; broken checks are dropped or filled', () => {
    expect(normaliseReadiness(null)).toBeUndefined();
    expect(
      normaliseReadiness({
        checks: [null, { id: 'sap', status: 'warn', message: 4, action: 'rm -rf' }],
      }),
    ).toEqual({
      overall: '',
      message: '',
      checks: [{ id: 'sap', label: 'sap', status: 'warn', message: '4' }],
    });
    expect(normaliseReadiness({ overall: 'ok', checks: null })?.checks).toEqual([]);
  });

  it('catalogues sent as null read as empty, entries without an id are dropped', () => {
    expect(normaliseSkills(null)).toEqual({ skills: [], domains: [], byDomain: {} });
    expect(normaliseAgents({ agents: null, byCategory: { x: null } })).toEqual({
      agents: [],
      categories: [],
      byCategory: { x: [] },
    });
    expect(
      normaliseSkills({ skills: [{ id: 's', title: 3 }, { title: 'no id' }, 'x'] }).skills,
    ).toEqual([{ id: 's', title: 's', description: '', icon: '', domain: '' }]);
  });

  it.each([
    [{ error: 'database is locked' }, false],
    [null, false],
    [{ workspaces: null }, false],
    [{}, false],
    [{ workspaces: [] }, true],
    [{ workspaces: [{ id: 'w' }], activeChatId: 'c' }, true],
  ])('chat tree answer %j is a tree: %s', (body, ok) => {
    expect(isChatTreeAnswer(body)).toBe(ok);
  });
});

describe('asText', () => {
  it.each([
    ['x', 'x'],
    [3, '3'],
    [null, ''],
    [{ message: 'm', code: 1 }, 'm'],
    [{ a: 1 }, '{"a":1}'],
  ])('%j reads as %j', (v, text) => expect(asText(v)).toBe(text));
});

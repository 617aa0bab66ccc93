import { describe, expect, it } from 'vitest';
import type { ChatTurn, ModelRegistryEntry, ProviderConfig, SAPSystem } from '../../api';
import { calibratedEstimate, estimateTokens } from '../../contextTokens';
import { attachmentBytes, draftQuarters, gaugeInputs, turnFigures } from './gauge';
import { buildModelMenu, modelChange } from './modelMenu';
import {
  buildChatRequest,
  historyFrom,
  regenerateCut,
  sendDisabledReason,
  sentAttachments,
  userTurn,
  type RequestInput,
} from './request';
import { attachedSystemIds, chatSystems, noConnectedHint } from './systems';

const provider: ProviderConfig = {
  id: 'p1',
  providerType: 'openai',
  baseUrl: 'https://api.example.com',
  model: 'gpt-4o',
  models: ['gpt-4o', 'gpt-4.1-mini'],
};
const local: ModelRegistryEntry[] = [
  { id: 'm1', name: 'Llama small', url: '', ref: 'llama3.2:1b', type: 'llm' },
  { id: 'm2', name: '', url: '', ref: 'qwen:7b', type: 'llm' },
];

describe('model menu', () => {
  it('lists default, local and provider groups in order', () => {
    const m = buildModelMenu(provider, local, '', '');
    expect(m.groups).toEqual([
      { label: 'Default', options: [{ value: '', label: 'Default (gpt-4o)' }] },
      {
        label: 'Local · Ollama',
        options: [
          { value: 'local::llama3.2:1b', label: 'Llama small' },
          { value: 'local::qwen:7b', label: 'qwen:7b' },
        ],
      },
      {
        label: 'Openai',
        options: [
          { value: 'gpt-4o', label: 'gpt-4o' },
          { value: 'gpt-4.1-mini', label: 'gpt-4.1-mini' },
        ],
      },
    ]);
  });

  it.each([
    [
      'no override, provider model',
      provider,
      '',
      '',
      { value: '', triggerModel: 'Default', triggerProvider: 'Openai' },
    ],
    [
      'valid override',
      provider,
      'gpt-4.1-mini',
      '',
      { value: 'gpt-4.1-mini', triggerModel: 'gpt-4.1-mini', triggerProvider: 'Openai' },
    ],
    [
      'override the provider no longer lists',
      provider,
      'gpt-3',
      '',
      { value: '', triggerModel: 'Default', triggerProvider: 'Openai' },
    ],
    [
      'local model wins over the override',
      provider,
      'gpt-4o',
      'llama3.2:1b',
      { value: 'local::llama3.2:1b', triggerModel: 'Llama small', triggerProvider: 'Local' },
    ],
    [
      'local model without a row shows its ref',
      provider,
      '',
      'gone:1b',
      { value: 'local::gone:1b', triggerModel: 'gone:1b', triggerProvider: 'Local' },
    ],
    [
      'no settings',
      undefined,
      'x',
      '',
      { value: '', triggerModel: 'Default', triggerProvider: undefined },
    ],
  ])('%s', (_name, prov, override, localRef, want) => {
    const m = buildModelMenu(prov, local, override, localRef);
    expect({
      value: m.value,
      triggerModel: m.triggerModel,
      triggerProvider: m.triggerProvider,
    }).toEqual(want);
  });

  it('without settings offers only "Default"', () => {
    expect(buildModelMenu(undefined, [], '', '').groups).toEqual([
      { label: 'Default', options: [{ value: '', label: 'Default' }] },
    ]);
  });

  it.each([
    ['local::qwen:7b', '', { kind: 'local', ref: 'qwen:7b' }],
    ['', 'qwen:7b', { kind: 'override', model: '', clearLocal: true }],
    ['gpt-4o', '', { kind: 'override', model: 'gpt-4o', clearLocal: false }],
  ])('change to %j with local %j', (value, localRef, want) => {
    expect(modelChange(value, localRef)).toEqual(want);
  });
});

const turn = (p: Partial<ChatTurn> & Pick<ChatTurn, 'role'>): ChatTurn => ({
  id: 'x',
  content: '',
  ...p,
});

describe('text history', () => {
  it('keeps only non-empty user text and successful assistant text', () => {
    const turns = [
      turn({ role: 'user', content: 'q1' }),
      turn({ role: 'assistant', content: 'partial', error: 'boom' }),
      turn({ role: 'user', content: '' }),
      turn({
        role: 'assistant',
        content: '',
        invite: { proposal: { kind: 'skill', id: 's', title: 'S', icon: '' }, status: 'pending' },
      }),
      turn({
        role: 'assistant',
        content: 'a2',
        tools: [{ toolCallId: 'c', toolName: 'GetTable', args: {} }],
      }),
    ];
    expect(historyFrom(turns)).toEqual([
      { role: 'user', content: 'q1' },
      { role: 'assistant', content: 'a2' },
    ]);
  });

  it.each([
    ['user then assistant', ['user', 'assistant'], 0],
    ['stopped reply after two exchanges', ['user', 'assistant', 'user', 'assistant'], 2],
    ['no assistant turn', ['user'], null],
    ['assistant without a user before it', ['assistant', 'user'], null],
  ] as const)('regenerate cut: %s', (_n, roles, want) => {
    expect(regenerateCut(roles.map((role) => turn({ role })))).toBe(want);
  });

  it('records the chip names on the user turn, and what was sent for a regenerate', () => {
    const chips = [
      { id: 'a1', name: 'a.pdf', text: 'A', size: 3, ocrPending: false },
      { id: 'b1', name: 'b.png', mime: 'image/png' },
    ];
    const turn = userTurn('t-1', '', chips);
    expect(turn).toMatchObject({
      id: 't-1',
      role: 'user',
      content: '',
      tools: [{ toolCallId: 'attach', toolName: 'attached', args: { files: ['a.pdf', 'b.png'] } }],
    });
    const stored = JSON.parse(JSON.stringify(turn)) as ChatTurn;
    expect(sentAttachments(stored)).toEqual([
      { id: 'a1', name: 'a.pdf', text: 'A' },
      { id: 'b1', name: 'b.png' },
    ]);
    expect(userTurn('t-2', 'hi', [])).not.toHaveProperty('tools');
  });

  it.each([
    ['no record', { id: 'u', role: 'user', content: 'x' }],
    [
      'a record of names only',
      {
        id: 'u',
        role: 'user',
        content: '',
        tools: [{ toolCallId: 'attach', toolName: 'attached', args: { files: ['a'] } }],
      },
    ],
    [
      'entries of the wrong shape',
      {
        id: 'u',
        role: 'user',
        content: '',
        tools: [
          {
            toolCallId: 'attach',
            toolName: 'attached',
            args: { attachments: [null, 'a', { name: 'n' }, { id: 7, name: 'n' }] },
          },
        ],
      },
    ],
  ])('a stored turn with %s was sent without files', (_n, turn) => {
    expect(sentAttachments(turn as ChatTurn)).toEqual([]);
  });
});

describe('send gate', () => {
  const base = { llmReady: true, attachments: [], planPending: false, text: 'hi' };
  it.each([
    ['allowed', {}, ''],
    [
      'LLM missing wins over everything',
      { llmReady: false, planPending: true, text: '' },
      'Configure your LLM provider in Settings to chat',
    ],
    [
      'extracting chip',
      { attachments: [{ name: 'a', ocrPending: true }], planPending: true },
      'Waiting for attachment text extraction…',
    ],
    ['pending plan', { planPending: true }, 'Approve or cancel the proposed plan to continue'],
    ['blank text', { text: '   ' }, 'Type a message'],
    ['blank text with a chip', { text: '', attachments: [{ name: 'a' }] }, ''],
  ])('%s', (_n, over, want) => {
    expect(sendDisabledReason({ ...base, ...over })).toBe(want);
  });
});

describe('chat request', () => {
  const input: RequestInput = {
    chatId: 'chat-1',
    messages: [{ role: 'user', content: 'hi' }],
    attachments: [],
    model: '',
    systemIds: [],
    planMode: false,
    skillIds: [],
    agentIds: [],
    autoSkillOn: true,
    connectorIds: [],
    buildMode: false,
    projectId: '',
    webSearch: false,
  };

  it('leaves out absent fields and always carries the flags', () => {
    expect(buildChatRequest(input)).toEqual({
      messages: [{ role: 'user', content: 'hi' }],
      attachments: [],
      connectorIds: [],
      chatId: 'chat-1',
      buildMode: false,
      planMode: false,
      webSearch: false,
    });
  });

  it('carries every value that is set', () => {
    const req = buildChatRequest({
      ...input,
      attachments: [{ id: 'a1', name: 'a.txt', text: 'body' }],
      model: 'gpt-4o',
      systemIds: ['sys-qa', 'sys-dev'],
      planMode: true,
      skillIds: ['s1'],
      agentIds: ['a1'],
      skipAutoAttach: true,
      autoActivatedSkillId: 'auto-1',
      connectorIds: ['conn-1'],
      buildMode: true,
      projectId: 'proj-1',
      webSearch: true,
    });
    expect(req).toEqual({
      messages: [{ role: 'user', content: 'hi' }],
      skillIds: ['s1'],
      agentIds: ['a1'],
      skipAutoAttach: true,
      model: 'gpt-4o',
      attachments: [{ id: 'a1', name: 'a.txt', text: 'body' }],
      systemIds: ['sys-qa', 'sys-dev'],
      connectorIds: ['conn-1'],
      chatId: 'chat-1',
      buildMode: true,
      projectId: 'proj-1',
      planMode: true,
      webSearch: true,
    });
    expect(req).not.toHaveProperty('agentId');
    expect(req).not.toHaveProperty('scope');
  });

  it.each([
    ['sent without explicit ids and auto-skill on', {}, 'auto-1'],
    ['not sent with a skill attached', { skillIds: ['s'] }, undefined],
    ['not sent with an agent attached', { agentIds: ['a'] }, undefined],
    ['not sent with auto-skill off', { autoSkillOn: false }, undefined],
  ])('auto-activated skill %s', (_n, over, want) => {
    expect(buildChatRequest({ ...input, autoActivatedSkillId: 'auto-1', ...over }).autoSkill).toBe(
      want,
    );
  });

  it('build mode without a linked project sends no build mode and no project', () => {
    const req = buildChatRequest({ ...input, buildMode: true });
    expect(req.buildMode).toBe(false);
    expect(req).not.toHaveProperty('projectId');
  });
});

describe('gauge inputs', () => {
  const base = {
    turns: [],
    draft: '',
    attachments: [],
    override: '',
    localRef: '',
    providerModel: 'gpt-4o',
    ratio: 1,
  };
  it('estimates history plus draft plus chip text, calibrated by the ratio', () => {
    const turns = [
      turn({ role: 'user', content: 'abcd' }),
      turn({ role: 'assistant', content: 'efgh' }),
    ];
    // 3 + (4 + 1) + (4 + 1) + (4 + ceil(len("12345678\nxxxx") / 4) = 4) = 21
    const g = gaugeInputs({
      ...base,
      turns,
      draft: '12345678',
      attachments: [{ name: 'a', text: 'xxxx' }, { name: 'b' }],
    });
    expect(g.tokens).toBe(21);
    expect(
      gaugeInputs({
        ...base,
        turns,
        draft: '12345678',
        attachments: [{ name: 'a', text: 'xxxx' }],
        ratio: 2,
      }).tokens,
    ).toBe(42);
  });

  it.each([
    ['no attachments', []],
    ['an attachment with text and one without', [{ name: 'a', text: 'xyz' }, { name: 'b' }]],
    ['multibyte attachment text', [{ name: 'a', text: 'é€😀' }]],
  ])('draft quarters move exactly when the figure moves (%s)', (_, attachments) => {
    const drafts = [
      '',
      'a',
      'ab',
      'abc',
      'abcd',
      'abcde',
      'é',
      'éé',
      '€',
      '😀',
      'a😀b',
      'x'.repeat(41),
    ];
    const extra = attachmentBytes(attachments);
    const tokens = (draft: string) => gaugeInputs({ ...base, draft, attachments }).tokens;
    for (const a of drafts)
      for (const b of drafts)
        expect([a, b, draftQuarters(a, extra) === draftQuarters(b, extra)]).toEqual([
          a,
          b,
          tokens(a) === tokens(b),
        ]);
  });

  it.each([
    ['override wins without a local model', { override: 'gpt-4.1-mini' }, 'gpt-4.1-mini'],
    [
      'a local model falls back to the provider model',
      { override: 'gpt-4.1-mini', localRef: 'llama' },
      'gpt-4o',
    ],
    ['no provider model', { providerModel: '' }, ''],
  ])('model id: %s', (_n, over, want) => {
    expect(gaugeInputs({ ...base, ...over }).modelId).toBe(want);
  });

  it('uses the last reported window and sums usage', () => {
    const turns = [
      turn({
        role: 'assistant',
        content: 'a',
        promptEstimate: { tokens: 10, contextWindow: 32000 },
        usage: { promptTokens: 5, completionTokens: 2, totalTokens: 7 },
      }),
      turn({
        role: 'assistant',
        content: 'b',
        promptEstimate: { tokens: 12, contextWindow: 0 },
        usage: { promptTokens: 1, completionTokens: 1, totalTokens: 2 },
      }),
    ];
    const g = gaugeInputs({ ...base, turns, providerModel: 'zzz-unknown' });
    // The latest estimate reports no window, so the table value of the model id applies.
    expect(g.window).toBe(100000);
    expect(g.calibrated).toBe(true);
    expect(g.usage).toEqual({ prompt: 6, completion: 3, total: 9 });
    const g2 = gaugeInputs({ ...base, turns: turns.slice(0, 1) });
    expect(g2.window).toBe(32000);
    const none = gaugeInputs(base);
    expect(none.calibrated).toBe(false);
    expect(none.usage).toBeUndefined();
  });
});

describe('offered systems', () => {
  const sys = (id: string, active?: boolean): SAPSystem => ({
    id,
    name: id.toUpperCase(),
    ...(active === undefined ? {} : { active }),
  });
  const all = [sys('dev'), sys('qa'), sys('prd', false)];
  it('offers active systems before the first answer, connected ones after it', () => {
    expect(chatSystems(all, new Set(), false).map((s) => s.id)).toEqual(['dev', 'qa']);
    expect(chatSystems(all, new Set(['qa', 'prd']), true).map((s) => s.id)).toEqual(['qa']);
  });
  it('keeps stored ids in order, dropping those not offered', () => {
    expect(attachedSystemIds(['qa', 'gone', 'dev'], [sys('dev'), sys('qa')])).toEqual([
      'qa',
      'dev',
    ]);
  });
  it('hints at connecting only when active systems exist but none is offered', () => {
    expect(noConnectedHint(all, [])).toBe('No connected SAP system — connect one in Settings');
    expect(noConnectedHint([sys('x', false)], [])).toBeUndefined();
    expect(noConnectedHint(all, [sys('dev')])).toBeUndefined();
  });
});

describe('gauge figures kept between keystrokes', () => {
  it('give the same tokens as estimating history and draft together', () => {
    const turns = [
      turn({ role: 'user', content: 'Grüße aus Köln' }),
      turn({ role: 'assistant', content: '€ 42 — ok' }),
    ];
    const i = {
      turns,
      draft: 'naïve draft',
      attachments: [{ name: 'a', text: 'x'.repeat(13) }],
      override: '',
      localRef: '',
      providerModel: 'gpt-4o',
      ratio: 1.3,
    };
    const whole = calibratedEstimate(
      estimateTokens([
        ...historyFrom(turns),
        { role: 'user', content: `naïve draft\n${'x'.repeat(13)}` },
      ]),
      1.3,
    );
    expect(gaugeInputs({ ...i, figures: turnFigures(turns) }).tokens).toBe(whole);
  });
});

import { describe, expect, it } from 'vitest';
import type { FileSettings, ProviderConfig } from '../api';
import {
  addProvider,
  applyDiscoveredModels,
  applyProviderTypeDefaults,
  changeActiveProviderType,
  deleteActiveProvider,
  discoveryOutcome,
  inferProviderType,
  providerConfigured,
  updateActiveProvider,
} from './providers';
import { ANTHROPIC_API_BASE, LLM_GATEWAY_BASE, OPENAI_API_BASE } from './providerHosts';

const row = (p: Partial<ProviderConfig> = {}): ProviderConfig => ({
  id: 'prov-1',
  baseUrl: '',
  model: '',
  ...p,
});

describe('inferProviderType', () => {
  it.each([
    [`${OPENAI_API_BASE}/v1`, 'openai'],
    ['https://acme.openai.azure.com/openai/deployments/x', 'azure-openai'],
    ['https://gw.azure.com/openai/v1', 'azure-openai'],
    ['https://API.ANTHROPIC.COM', 'anthropic'],
    ['https://generativelanguage.googleapis.com', 'gemini'],
    ['https://europe-west1-aiplatform.googleapis.com/v1', 'gemini'],
    [`${LLM_GATEWAY_BASE}/v1`, 'gateway-openai'],
    [LLM_GATEWAY_BASE, 'openai-compatible'],
    ['http://127.0.0.1:11434/v1', 'openai-compatible'],
    ['', 'openai-compatible'],
  ])('%s → %s', (url, type) => {
    expect(inferProviderType(url)).toBe(type);
  });
});

describe('applyProviderTypeDefaults', () => {
  it('fills a new row from the preset', () => {
    const out = applyProviderTypeDefaults(row({ name: 'New provider' }), 'anthropic');
    expect(out).toMatchObject({
      providerType: 'anthropic',
      name: 'Anthropic',
      baseUrl: ANTHROPIC_API_BASE,
      model: 'claude-sonnet-4-6@default',
      customHeaders: [],
      parameters: [],
    });
  });

  it('never overwrites filled fields, and keeps a non-empty name', () => {
    const out = applyProviderTypeDefaults(
      row({ name: 'Mine', baseUrl: 'http://127.0.0.1:1234/v1', apiVersion: '2024' }),
      'gemini',
    );
    expect(out).toMatchObject({
      name: 'Mine',
      baseUrl: 'http://127.0.0.1:1234/v1',
      model: 'gemini-3-pro-preview',
      apiVersion: '2024',
    });
  });

  it('takes the preset name for an unnamed row that already has a URL', () => {
    const out = applyProviderTypeDefaults(row({ baseUrl: 'http://x/v1' }), 'azure-openai');
    expect(out.name).toBe('Azure OpenAI');
    expect(out.apiKeyHeader).toBe('api-key');
  });

  it('an unknown type only sets the type', () => {
    const out = applyProviderTypeDefaults(row({ name: 'A' }), 'mystery');
    expect(out).toMatchObject({ providerType: 'mystery', name: 'A', baseUrl: '', model: '' });
  });

  it('drops a masked key when the preset moves the row to a host', () => {
    const out = applyProviderTypeDefaults(row({ apiKey: 'sk-••••abcd' }), 'openai');
    expect(out.apiKey).toBe('');
  });
});

describe('providerConfigured', () => {
  const local = { id: 'p', baseUrl: 'http://127.0.0.1:11434/v1', model: 'm' };
  const remote = { id: 'p', baseUrl: 'https://llm.example.com/v1', model: 'm' };
  it.each<[string, ProviderConfig | undefined, boolean]>([
    ['none', undefined, false],
    ['local without key', local, true],
    ['localhost', { ...remote, baseUrl: 'http://LOCALHOST:1234' }, true],
    ['0.0.0.0', { ...remote, baseUrl: 'http://0.0.0.0:8000' }, true],
    ['remote without key', remote, false],
    ['remote with masked key', { ...remote, apiKey: 'sk-••••abcd' }, true],
    ['remote with full header', { ...remote, customHeaders: [{ name: 'x-k', value: 'v' }] }, true],
    [
      'remote with blank header value',
      { ...remote, customHeaders: [{ name: 'x-k', value: ' ' }] },
      false,
    ],
    ['local without model', { ...local, model: '' }, false],
    ['key without base URL', { ...remote, baseUrl: '', apiKey: 'k' }, false],
  ])('%s', (_n, p, want) => {
    expect(providerConfigured(p)).toBe(want);
  });
});

const doc = (providers: ProviderConfig[], activeProviderId?: string): FileSettings => ({
  providers,
  activeProviderId,
});

describe('provider rows', () => {
  it('adds an active openai-compatible row', () => {
    const out = addProvider(doc([row()], 'prov-1'));
    const added = out.providers![1]!;
    expect(added.id).toMatch(/^prov-[0-9a-z]{8}$/);
    expect(added).toMatchObject({ providerType: 'openai-compatible', name: 'New provider' });
    expect(out.activeProviderId).toBe(added.id);
  });

  it('deleting the active row makes the first remaining one active', () => {
    const out = deleteActiveProvider(
      doc([row({ id: 'a' }), row({ id: 'b' }), row({ id: 'c' })], 'b'),
    );
    expect(out.providers!.map((p) => p.id)).toEqual(['a', 'c']);
    expect(out.activeProviderId).toBe('a');
  });

  it('edits apply to the first row when the active id names none', () => {
    const out = updateActiveProvider(doc([row({ id: 'a' }), row({ id: 'b' })], 'zz'), {
      name: 'X',
    });
    expect(out.providers![0]!.name).toBe('X');
  });

  it('a masked key and masked header values are cleared when the host changes, kept on a path edit', () => {
    const stored = row({
      baseUrl: 'https://llm.example.com',
      apiKey: 'sk-••••abcd',
      customHeaders: [
        { id: 'h1', name: 'x-k', value: 'ab••••wxyz' },
        { id: 'h2', name: 'x-plain', value: 'visible' },
      ],
    });
    const path = updateActiveProvider(doc([stored]), { baseUrl: 'https://llm.example.com/v1' });
    expect(path.providers![0]!.apiKey).toBe('sk-••••abcd');
    const moved = updateActiveProvider(doc([stored]), { baseUrl: 'https://evil.example.net/v1' });
    expect(moved.providers![0]!.apiKey).toBe('');
    expect(moved.providers![0]!.customHeaders).toEqual([
      { id: 'h1', name: 'x-k', value: '' },
      { id: 'h2', name: 'x-plain', value: 'visible' },
    ]);
  });

  it('a type change leaves other rows alone', () => {
    const out = changeActiveProviderType(doc([row({ id: 'a' }), row({ id: 'b' })], 'b'), 'openai');
    expect(out.providers![0]!.providerType).toBeUndefined();
    expect(out.providers![1]!.baseUrl).toBe(`${OPENAI_API_BASE}/v1`);
  });
});

describe('discovery', () => {
  it.each([
    [{ ok: true, models: ['a'] }, true, 'Connected — found 1 model.'],
    [{ ok: true, models: ['a', 'b'] }, true, 'Connected — found 2 models.'],
    [{ ok: true, models: [] }, true, 'Connected — found 0 models.'],
    [{ ok: false, error: 'bad key' }, false, 'bad key'],
    [{ ok: true }, false, 'discovery failed'],
    [{ ok: false }, false, 'discovery failed'],
  ])('%j', (res, ok, msg) => {
    expect(discoveryOutcome(res)).toMatchObject({ ok, msg });
  });

  it.each([
    ['switches to the first model when the current one is missing', 'x', ['a', 'b'], 'a'],
    ['keeps a listed model', 'b', ['a', 'b'], 'b'],
    ['fills an empty model', '', ['a'], 'a'],
    ['keeps the model on an empty list', 'x', [], 'x'],
  ])('%s', (_n, model, models, want) => {
    const out = applyDiscoveredModels(
      doc([row({ id: 'a' }), row({ id: 'b', model })]),
      'b',
      models,
      'T',
    );
    expect(out.providers![1]).toMatchObject({ model: want, models, modelsAt: 'T' });
    expect(out.providers![0]!.models).toBeUndefined();
  });
});

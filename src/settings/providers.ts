import type {
  FileSettings,
  LLMHeaderConfig,
  LLMModelsResult,
  LLMParameterConfig,
  LLMProbeRequest,
  LLMProviderType,
  ProviderConfig,
} from '../api';
import { newProviderID } from './ids';
import {
  ANTHROPIC_API_BASE,
  ANTHROPIC_DOMAIN,
  AZURE_CLOUD_DOMAIN,
  AZURE_OPENAI_HOST_SUFFIX,
  GEMINI_API_BASE,
  GEMINI_HOST,
  GOOGLE_AI_PLATFORM_HOST,
  LLM_GATEWAY_BASE,
  LLM_GATEWAY_HOST,
  OPENAI_API_BASE,
  OPENAI_HOST,
} from './providerHosts';
import { nonEmpty } from './providerReady';
import { hostChanged, isMasked, secretForAddress } from './secrets';

// Kept apart so the chat can ask whether a provider is set up without the presets.
export { isLocal, providerConfigured } from './providerReady';

export interface ProviderPreset {
  label: string;
  name: string;
  baseUrl: string;
  model: string;
  apiVersion?: string;
  apiKeyHeader?: string;
}

export const PROVIDER_PRESETS: Record<LLMProviderType, ProviderPreset> = {
  openai: {
    label: 'OpenAI',
    name: 'OpenAI',
    baseUrl: `${OPENAI_API_BASE}/v1`,
    model: 'gpt-4o-mini',
  },
  'openai-compatible': {
    label: 'OpenAI-compatible',
    name: 'OpenAI-compatible provider',
    baseUrl: '',
    model: '',
  },
  'azure-openai': {
    label: 'Azure OpenAI',
    name: 'Azure OpenAI',
    baseUrl: '',
    model: '',
    apiKeyHeader: 'api-key',
  },
  anthropic: {
    label: 'Anthropic',
    name: 'Anthropic',
    baseUrl: ANTHROPIC_API_BASE,
    model: 'claude-sonnet-4-6@default',
  },
  gemini: {
    label: 'Gemini',
    name: 'Gemini',
    baseUrl: GEMINI_API_BASE,
    model: 'gemini-3-pro-preview',
    apiVersion: 'v1beta',
  },
  'gateway-openai': {
    label: 'LLM Gateway (OpenAI)',
    name: 'LLM Gateway (OpenAI)',
    baseUrl: `${LLM_GATEWAY_BASE}/v1`,
    model: 'gpt-5.4',
  },
  'gateway-anthropic': {
    label: 'LLM Gateway (Anthropic)',
    name: 'LLM Gateway (Anthropic)',
    baseUrl: LLM_GATEWAY_BASE,
    model: 'claude-sonnet-4-6@default',
  },
  'gateway-gemini': {
    label: 'LLM Gateway (Gemini)',
    name: 'LLM Gateway (Gemini)',
    baseUrl: LLM_GATEWAY_BASE,
    model: 'gemini-3-pro-preview',
    apiVersion: 'v1beta',
  },
};

export const PROVIDER_TYPE_OPTIONS: { value: LLMProviderType; text: string }[] = (
  Object.keys(PROVIDER_PRESETS) as LLMProviderType[]
).map((value) => ({ value, text: PROVIDER_PRESETS[value].label }));

export const CUSTOM_MODEL_VALUE = '__custom__';
export const OPENAI_PLACEHOLDER = `${OPENAI_API_BASE}/v1`;

export function inferProviderType(baseUrl: string | undefined): LLMProviderType {
  const u = (baseUrl ?? '').toLowerCase();
  if (u.includes(OPENAI_HOST)) return 'openai';
  if (u.includes(AZURE_OPENAI_HOST_SUFFIX) || u.includes(`${AZURE_CLOUD_DOMAIN}/openai/`)) {
    return 'azure-openai';
  }
  if (u.includes(ANTHROPIC_DOMAIN)) return 'anthropic';
  if (u.includes(GEMINI_HOST) || u.includes(GOOGLE_AI_PLATFORM_HOST)) return 'gemini';
  if (u.includes(LLM_GATEWAY_HOST) && u.includes('/v1')) return 'gateway-openai';
  return 'openai-compatible';
}

export function applyProviderTypeDefaults(row: ProviderConfig, type: string): ProviderConfig {
  const preset = (PROVIDER_PRESETS as Record<string, ProviderPreset | undefined>)[type];
  const isNew =
    !nonEmpty(row.baseUrl) && !nonEmpty(row.model) && (!row.name || row.name === 'New provider');
  const name = preset && (isNew || !row.name) ? preset.name : row.name;
  const apiVersion = nonEmpty(row.apiVersion) ? row.apiVersion : preset?.apiVersion;
  const apiKeyHeader = nonEmpty(row.apiKeyHeader) ? row.apiKeyHeader : preset?.apiKeyHeader;
  const next: ProviderConfig = {
    ...row,
    providerType: type,
    name,
    baseUrl: nonEmpty(row.baseUrl) ? row.baseUrl : (preset?.baseUrl ?? ''),
    model: nonEmpty(row.model) ? row.model : (preset?.model ?? ''),
    apiVersion,
    apiKeyHeader,
    customHeaders: row.customHeaders ?? [],
    parameters: row.parameters ?? [],
  };
  return secretsForNewHost(row, next);
}

/** Row name shown in the active-provider choice. */
export function providerLabel(p: ProviderConfig): string {
  return p.name || p.baseUrl || p.id;
}

/**
 * A stored key or header value belongs to the host it was saved for: when the address moves
 * to another host, masked values are dropped so the bridge never sends them to the new host.
 */
export function secretsForNewHost(before: ProviderConfig, after: ProviderConfig): ProviderConfig {
  if (!hostChanged(before.baseUrl, after.baseUrl)) return after;
  const headers = after.customHeaders;
  const maskedHeader = (headers ?? []).some((h) => isMasked(h.value));
  if (!isMasked(after.apiKey) && !maskedHeader) return after;
  return {
    ...after,
    apiKey: secretForAddress(before.baseUrl, after.baseUrl, after.apiKey),
    customHeaders: maskedHeader
      ? headers?.map((h) => (isMasked(h.value) ? { ...h, value: '' } : h))
      : headers,
  };
}

export function probeFromProvider(p: ProviderConfig): LLMProbeRequest {
  return {
    id: p.id,
    providerType: p.providerType,
    baseUrl: p.baseUrl,
    apiKey: p.apiKey,
    model: p.model,
    apiVersion: p.apiVersion,
    apiKeyHeader: p.apiKeyHeader,
    customHeaders: p.customHeaders,
    parameters: p.parameters,
    temperature: p.temperature,
    maxTokens: p.maxTokens,
    timeoutSec: p.timeoutSec,
  };
}

/** Row key of a header or parameter: its id, or its position when it has none. */
export const headerRowID = (h: LLMHeaderConfig, i: number) => h.id || `idx-${i}`;
export const parameterRowID = (p: LLMParameterConfig, i: number) => p.id || `idx-${i}`;

export function activeRowId(s: FileSettings): string | undefined {
  const rows = s.providers ?? [];
  const hit = rows.find((p) => p.id === s.activeProviderId);
  return (hit ?? rows[0])?.id;
}

export function addProvider(s: FileSettings): FileSettings {
  const row: ProviderConfig = {
    id: newProviderID(),
    providerType: 'openai-compatible',
    name: 'New provider',
    baseUrl: '',
    apiKey: '',
    model: '',
    customHeaders: [],
    parameters: [],
  };
  return { ...s, providers: [...(s.providers ?? []), row], activeProviderId: row.id };
}

export function deleteActiveProvider(s: FileSettings): FileSettings {
  const id = activeRowId(s);
  if (id === undefined) return s;
  const rest = (s.providers ?? []).filter((p) => p.id !== id);
  const keep = rest.some((p) => p.id === s.activeProviderId);
  return {
    ...s,
    providers: rest,
    activeProviderId: keep ? s.activeProviderId : (rest[0]?.id ?? ''),
  };
}

export function updateActiveProvider(
  s: FileSettings,
  patch: Partial<ProviderConfig>,
): FileSettings {
  const id = activeRowId(s);
  if (id === undefined) return s;
  return {
    ...s,
    providers: (s.providers ?? []).map((p) =>
      p.id === id ? secretsForNewHost(p, { ...p, ...patch }) : p,
    ),
  };
}

export function changeActiveProviderType(s: FileSettings, type: string): FileSettings {
  const id = activeRowId(s);
  if (id === undefined) return s;
  return {
    ...s,
    providers: (s.providers ?? []).map((p) =>
      p.id === id ? applyProviderTypeDefaults(p, type) : p,
    ),
  };
}

export type DiscoveryOutcome =
  { ok: true; msg: string; models: string[] } | { ok: false; msg: string };

export function discoveryOutcome(res: LLMModelsResult): DiscoveryOutcome {
  if (res.ok && Array.isArray(res.models)) {
    const n = res.models.length;
    return {
      ok: true,
      models: res.models,
      msg: `Connected — found ${n} model${n === 1 ? '' : 's'}.`,
    };
  }
  return { ok: false, msg: res.error || 'discovery failed' };
}

/** Writes a discovered catalogue into the row with the given id of the current document. */
export function applyDiscoveredModels(
  s: FileSettings,
  id: string,
  models: string[],
  at: string,
): FileSettings {
  return {
    ...s,
    providers: (s.providers ?? []).map((p) => {
      if (p.id !== id) return p;
      const keep = nonEmpty(p.model) && models.includes(p.model);
      const model = keep || models.length === 0 ? p.model : (models[0] ?? p.model);
      return { ...p, models, modelsAt: at, model };
    }),
  };
}

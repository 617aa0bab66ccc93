import type { ConnectorConfig, FileSettings, ModelRegistryEntry } from '../api';
import { showcaseSAPSystems } from './systems';

export const SHOWCASE_T0 = '2026-07-07T09:00:00Z';
export const SHOWCASE_T1 = '2026-07-07T09:04:00Z';
export const SHOWCASE_T2 = '2026-07-07T09:09:00Z';
export const SHOWCASE_T3 = '2026-07-07T09:14:00Z';

/** The OCR model, the only one the showcase reports as installed. */
export const SHOWCASE_OCR_MODEL_REF = 'hf.co/ggml-org/LightOnOCR-2-1B-GGUF:Q8_0';

/** Placeholder key: long enough that masking keeps a recognisable head and tail. */
export const DEMO_PROVIDER_KEY = 'zx-trial-setvalueq';

function registry(): ModelRegistryEntry[] {
  const row = (id: string, name: string, ref: string, type: 'ocr' | 'llm'): ModelRegistryEntry => ({
    id,
    name,
    url: ref,
    ref,
    type,
    engine: 'ollama',
  });
  return [
    row('mdl-demo-lightocr', 'LightOnOCR 2 1B (Q8_0)', SHOWCASE_OCR_MODEL_REF, 'ocr'),
    row('mdl-demo-llama', 'Llama 3.2 1B', 'llama3.2:1b', 'llm'),
    row('mdl-demo-mistral', 'Mistral 7B', 'mistral:7b', 'llm'),
  ];
}

/**
 * The configured rows behind the demo bridge's connector list, so the settings and the
 * connectors browser show the same four integrations. Tokens are placeholders.
 */
function connectors(): ConnectorConfig[] {
  return [
    {
      id: 'conn-jira',
      name: 'Client Jira',
      kind: 'native',
      type: 'jira',
      baseUrl: 'https://tickets.example.com',
      token: 'demo-tracker-token-0001',
      enabled: true,
    },
    {
      id: 'conn-mcp',
      name: 'Custom MCP',
      kind: 'mcp',
      type: 'mcp-stdio',
      command: 'npx',
      args: ['-y', 'demo-mcp-server'],
      env: { LOG_LEVEL: 'info' },
      enabled: true,
    },
    {
      id: 'conn-a2a',
      name: 'Remote A2A Agent',
      kind: 'a2a',
      type: 'a2a',
      baseUrl: 'https://agent.example.com',
      token: 'demo-agent-token-0002',
      params: { authMethod: 'bearer' },
      enabled: true,
    },
    { id: 'conn-gdrive', name: 'Shared Specs', kind: 'native', type: 'gdrive', enabled: true },
  ];
}

/** The showcase settings document: a local runtime beside a cloud provider, five SAP systems. */
export function showcaseSettings(): FileSettings {
  return {
    providers: [
      {
        id: 'prov-ollama',
        name: 'Ollama (local)',
        providerType: 'openai-compatible',
        baseUrl: 'http://127.0.0.1:11434/v1',
        apiKey: '',
        model: 'mistral-nemo:12b',
        customHeaders: [],
        models: ['mistral:7b', 'mistral-nemo:12b', 'codestral:22b'],
        modelsAt: SHOWCASE_T0,
      },
      {
        id: 'prov-openai',
        name: 'OpenAI (cloud)',
        providerType: 'openai',
        baseUrl: 'https://api.openai.com/v1',
        apiKey: DEMO_PROVIDER_KEY,
        model: 'gpt-4o-mini',
        customHeaders: [],
        models: ['gpt-4o-mini', 'gpt-4o', 'gpt-4.1-mini', 'o4-mini'],
        modelsAt: SHOWCASE_T0,
      },
    ],
    activeProviderId: 'prov-ollama',
    sap: { systems: showcaseSAPSystems(), activeId: 'sys-dev' },
    ocr: { enabled: true, engine: 'ollama', model: SHOWCASE_OCR_MODEL_REF },
    models: registry(),
    localLlm: { activeModelRef: 'llama3.2:1b' },
    connectors: connectors(),
    chat: { autoSkill: true },
    ui: { developerMode: false },
  };
}

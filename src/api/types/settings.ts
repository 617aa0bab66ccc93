// The settings document and the local-model runtime.
export type LLMProviderType =
  | 'openai'
  | 'openai-compatible'
  | 'azure-openai'
  | 'anthropic'
  | 'gemini'
  | 'gateway-openai'
  | 'gateway-anthropic'
  | 'gateway-gemini';

export interface LLMHeaderConfig {
  id?: string;
  name: string;
  value?: string;
  secret?: boolean;
}

export interface LLMParameterConfig {
  id?: string;
  name: string;
  value?: string;
  type?: 'string' | 'number' | 'boolean' | 'json' | (string & {});
}

export interface LLMConfig {
  providerType?: LLMProviderType | (string & {});
  baseUrl: string;
  apiKey?: string;
  model: string;
  apiVersion?: string;
  apiKeyHeader?: string;
  customHeaders?: LLMHeaderConfig[];
  parameters?: LLMParameterConfig[];
  temperature?: number;
  maxTokens?: number;
  timeoutSec?: number;
}

export interface ProviderConfig extends LLMConfig {
  id: string;
  name?: string;
  models?: string[];
  modelsAt?: string;
}

export interface LLMProbeRequest extends LLMConfig {
  id?: string;
}

export interface LLMModelsResult {
  ok: boolean;
  models?: string[];
  error?: string;
}

export type SAPAuthMethod = 'spnego' | 'clientcert';
export type ClientCertSource = 'winstore' | 'pkcs11';

export interface SAPSystem {
  id: string;
  name?: string;
  url?: string;
  endpoint?: string;
  user?: string;
  password?: string;
  credentialRef?: string;
  /** Absent means password sign-on. */
  authMethod?: SAPAuthMethod;
  /** Absent means "winstore". */
  clientCertSource?: ClientCertSource;
  clientCertSubject?: string;
  clientCertThumbprint?: string;
  clientCertPKCS11Module?: string;
  clientCertPKCS11TokenLabel?: string;
  client?: string;
  language?: string;
  insecure?: boolean;
  /** Absent means true: offered in the chat surfaces. */
  active?: boolean;
}

export interface SAPConfig {
  systems: SAPSystem[];
  activeId?: string;
}

export interface UIPrefs {
  theme?: string;
  developerMode?: boolean;
  activeSkills?: string[];
  personasCollapsed?: boolean;
  sidebarCollapsed?: boolean;
  [key: string]: unknown;
}

export interface OCRConfig {
  enabled?: boolean;
  engine?: 'ollama';
  model?: string;
}

export interface ChatConfig {
  autoSkill?: boolean;
  autoSkillInvite?: boolean;
  autoSkillThreshold?: number;
}

export type ModelType = 'ocr' | 'llm';

export interface ModelRegistryEntry {
  id: string;
  name: string;
  url: string;
  ref: string;
  type: ModelType;
  engine?: 'ollama';
}

export interface LocalLLMConfig {
  activeModelRef?: string;
}

export type ConnectorKind = 'native' | 'mcp' | 'a2a';

export interface ConnectorConfig {
  id: string;
  name?: string;
  kind: ConnectorKind;
  type?: string;
  baseUrl?: string;
  command?: string;
  args?: string[];
  env?: Record<string, string>;
  token?: string;
  credentialRef?: string;
  headers?: LLMHeaderConfig[];
  params?: Record<string, string>;
  /** Absent means on. */
  enabled?: boolean;
}

export interface WebSearchProvider {
  id: string;
  type: 'searxng' | 'tavily' | 'brave' | 'mcp' | (string & {});
  baseUrl?: string;
  token?: string;
  credentialRef?: string;
  params?: Record<string, string>;
}

export interface WebSearchConfig {
  enabled?: boolean;
  activeProviderId?: string;
  fallbackProviderId?: string;
  providers?: WebSearchProvider[];
  fetchEnabled?: boolean;
  maxResults?: number;
  cacheTtlMinutes?: number;
  identifierGuard?: 'warn' | 'deny' | 'off';
}

/** The settings document, read and written whole. */
export interface FileSettings {
  providers: ProviderConfig[];
  activeProviderId?: string;
  sap?: SAPConfig;
  ui?: UIPrefs;
  ocr?: OCRConfig;
  chat?: ChatConfig;
  models?: ModelRegistryEntry[];
  localLlm?: LocalLLMConfig;
  connectors?: ConnectorConfig[];
  webSearch?: WebSearchConfig;
}

export interface PKCS11Token {
  slot: number;
  label: string;
  manufacturer?: string;
  model?: string;
  serial?: string;
}

export interface PKCS11TokensResult {
  ok: boolean;
  tokens?: PKCS11Token[];
  error?: string;
}

export interface PKCS11ModuleDetectResult {
  found: boolean;
  module: string;
  /** "", "opensc" or "sap-slc": the detection rule that matched. */
  source: string;
}

export interface InstalledModel {
  name: string;
  size?: number;
}

export interface ModelsInstalledResult {
  ok: boolean;
  available: boolean;
  models: InstalledModel[];
}

export interface OCRProgress {
  status?: string;
  completed?: number;
  total?: number;
  percent?: number;
}

export interface OllamaRuntimeState {
  ok: boolean;
  available: boolean;
  installed: boolean;
  version?: string;
}

export interface OllamaRuntimeProgress {
  stage?: string;
  completed?: number;
  total?: number;
  percent?: number;
  message?: string;
}

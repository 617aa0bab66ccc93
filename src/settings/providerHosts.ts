// Vendor endpoints and the internal LLM gateway, written once. The gateway host is a
// build setting (VITE_LLM_GATEWAY_HOST); the default is a reserved placeholder host.
export const OPENAI_API_BASE = 'https://api.openai.com';
export const ANTHROPIC_API_BASE = 'https://api.anthropic.com';
export const GEMINI_API_BASE = 'https://generativelanguage.googleapis.com';

export const OPENAI_HOST = 'api.openai.com';
export const AZURE_OPENAI_HOST_SUFFIX = '.openai.azure.com';
export const AZURE_CLOUD_DOMAIN = 'azure.com';
export const ANTHROPIC_DOMAIN = 'anthropic.com';
export const GEMINI_HOST = 'generativelanguage.googleapis.com';
export const GOOGLE_AI_PLATFORM_HOST = 'aiplatform.googleapis.com';

const gatewayFromBuild = (import.meta.env?.VITE_LLM_GATEWAY_HOST as string | undefined)?.trim();
export const LLM_GATEWAY_HOST = gatewayFromBuild || 'llm-gateway.example.com';
export const LLM_GATEWAY_BASE = `https://${LLM_GATEWAY_HOST}`;

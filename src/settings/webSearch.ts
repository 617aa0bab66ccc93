import type { WebSearchConfig, WebSearchProvider } from '../api';
import { newWebSearchProviderID } from './ids';

export type AddableWebSearchType = 'searxng' | 'tavily';

export function canAddWebSearchProvider(baseUrl: string): boolean {
  return baseUrl.trim() !== '';
}

export function addWebSearchProvider(
  cfg: WebSearchConfig,
  type: AddableWebSearchType,
  baseUrl: string,
  key: string,
): WebSearchConfig {
  const url = baseUrl.trim();
  if (!canAddWebSearchProvider(url)) return cfg;
  const row: WebSearchProvider = { id: newWebSearchProviderID(), type, baseUrl: url };
  if (type === 'tavily' && key.trim()) row.token = key.trim();
  return {
    ...cfg,
    providers: [...(cfg.providers ?? []), row],
    activeProviderId: cfg.activeProviderId || row.id,
  };
}

export function removeWebSearchProvider(cfg: WebSearchConfig, id: string): WebSearchConfig {
  const rest = (cfg.providers ?? []).filter((p) => p.id !== id);
  const next: WebSearchConfig = { ...cfg, providers: rest };
  if (cfg.activeProviderId === id) {
    if (rest[0]) next.activeProviderId = rest[0].id;
    else delete next.activeProviderId;
  }
  if (cfg.fallbackProviderId === id) delete next.fallbackProviderId;
  return next;
}

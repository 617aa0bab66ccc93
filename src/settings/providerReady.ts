import type { ProviderConfig } from '../api';

export const nonEmpty = (v: string | undefined): v is string => typeof v === 'string' && v !== '';

export function isLocal(baseUrl: string | undefined): boolean {
  const u = (baseUrl ?? '').toLowerCase();
  return u.includes('127.0.0.1') || u.includes('localhost') || u.includes('0.0.0.0');
}

export function providerConfigured(p: ProviderConfig | undefined | null): boolean {
  if (!p || !nonEmpty(p.baseUrl) || !nonEmpty(p.model)) return false;
  if (nonEmpty(p.apiKey)) return true;
  if (isLocal(p.baseUrl)) return true;
  return (p.customHeaders ?? []).some(
    (h) => (h.name ?? '').trim() !== '' && (h.value ?? '').trim() !== '',
  );
}

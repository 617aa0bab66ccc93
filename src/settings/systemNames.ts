import type { SAPSystem } from '../api';
import type { IconName } from '../kit';

export function systemLabel(s: Pick<SAPSystem, 'id' | 'name' | 'client'>): string {
  const base = s.name || s.id;
  return s.client ? `${base} (${s.client})` : base;
}

const authKey = (s: Pick<SAPSystem, 'authMethod'>) => (s.authMethod || 'password').toLowerCase();

export function authIconName(s: Pick<SAPSystem, 'authMethod'>): IconName {
  const k = authKey(s);
  return k === 'spnego' ? 'auth-sso' : k === 'clientcert' ? 'auth-cert' : 'auth-password';
}

export function authLabel(s: Pick<SAPSystem, 'authMethod'>): string {
  const k = authKey(s);
  return k === 'spnego'
    ? 'Windows SSO'
    : k === 'clientcert'
      ? 'Client certificate / Smart card'
      : 'Password';
}

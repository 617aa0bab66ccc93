import { expect, it } from 'vitest';
import type { SAPSystem } from '../api';
import { authIconName, authLabel, systemLabel } from './systemNames';

it.each([
  [{ id: 'sys-1', name: 'DEV', client: '100' }, 'DEV (100)'],
  [{ id: 'sys-1', client: '100' }, 'sys-1 (100)'],
  [{ id: 'sys-1', name: 'DEV' }, 'DEV'],
])('systemLabel(%j) = %s', (s, want) => {
  expect(systemLabel(s)).toBe(want);
});

it.each([
  [undefined, 'auth-password', 'Password'],
  ['spnego', 'auth-sso', 'Windows SSO'],
  ['SPNEGO', 'auth-sso', 'Windows SSO'],
  ['ClientCert', 'auth-cert', 'Client certificate / Smart card'],
  ['kerberos', 'auth-password', 'Password'],
])('sign-on %j', (authMethod, icon, label) => {
  const s = { authMethod } as Pick<SAPSystem, 'authMethod'>;
  expect(authIconName(s)).toBe(icon);
  expect(authLabel(s)).toBe(label);
});

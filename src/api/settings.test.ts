import { describe, expect, it } from 'vitest';
import {
  activeProvider,
  activeSAPSystem,
  autoSkillEnabled,
  autoSkillInviteEnabled,
  qbrConnectableSAPSystems,
} from './settings';
import type { FileSettings, ProviderConfig, SAPSystem } from './types';

const prov = (id: string): ProviderConfig => ({ id, baseUrl: '', model: '' });

describe('activeProvider', () => {
  it.each([
    ['no document', undefined, undefined],
    ['null document', null, undefined],
    ['no rows', { providers: [], activeProviderId: 'a' }, undefined],
    ['rows read as null', { providers: null as unknown as ProviderConfig[] }, undefined],
    ['the named row', { providers: [prov('a'), prov('b')], activeProviderId: 'b' }, 'b'],
    [
      'an unknown id falls back to the first row',
      { providers: [prov('a'), prov('b')], activeProviderId: 'x' },
      'a',
    ],
    ['no id gives the first row', { providers: [prov('a'), prov('b')] }, 'a'],
  ])('%s', (_n, doc, id) => {
    expect(activeProvider(doc as FileSettings | null | undefined)?.id).toBe(id);
  });
});

describe('activeSAPSystem', () => {
  it.each([
    ['no section', undefined, undefined],
    ['no systems', { systems: [], activeId: 's1' }, undefined],
    ['the named system', { systems: [{ id: 's1' }, { id: 's2' }], activeId: 's2' }, 's2'],
    ['an unknown id falls back to the first', { systems: [{ id: 's1' }], activeId: 'x' }, 's1'],
  ])('%s', (_n, sap, id) => {
    expect(activeSAPSystem(sap)?.id).toBe(id);
  });
});

describe('systems the engine can connect to', () => {
  const base: SAPSystem = {
    id: 'x',
    url: 'https://dev:44300',
    client: '100',
    user: 'ann',
    password: '••••',
  };
  it.each<[string, Partial<SAPSystem>, boolean]>([
    ['password sign-on', {}, true],
    [
      'a credential reference instead of a password',
      { password: '', credentialRef: 'tovi:sap:x' },
      true,
    ],
    ['no password and no reference', { password: '' }, false],
    ['no URL', { url: ' ' }, false],
    ['no client', { client: '' }, false],
    ['no user', { user: '' }, false],
    ['single sign-on needs no password', { authMethod: 'spnego', password: '' }, true],
    ['single sign-on still needs a user', { authMethod: 'spnego', user: '' }, false],
    [
      'a store certificate needs no user',
      { authMethod: 'clientcert', user: '', password: '' },
      true,
    ],
    [
      'a smart card with module and token',
      {
        authMethod: 'clientcert',
        user: '',
        clientCertSource: 'pkcs11',
        clientCertPKCS11Module: '/m.so',
        clientCertPKCS11TokenLabel: 'PIV',
      },
      true,
    ],
    [
      'a smart card without token label',
      { authMethod: 'clientcert', clientCertSource: 'pkcs11', clientCertPKCS11Module: '/m.so' },
      false,
    ],
    [
      'a smart card without module',
      { authMethod: 'clientcert', clientCertSource: 'pkcs11', clientCertPKCS11TokenLabel: 'PIV' },
      false,
    ],
  ])('%s', (_n, patch, ok) => {
    expect(qbrConnectableSAPSystems({ systems: [{ ...base, ...patch }] })).toHaveLength(ok ? 1 : 0);
  });

  it('keeps the configured order and tolerates a missing or null list', () => {
    const systems = [
      { ...base, id: 'b' },
      { ...base, id: 'skip', url: '' },
      { ...base, id: 'a' },
    ];
    expect(qbrConnectableSAPSystems({ systems }).map((s) => s.id)).toEqual(['b', 'a']);
    expect(qbrConnectableSAPSystems(undefined)).toEqual([]);
    expect(qbrConnectableSAPSystems({ systems: null as unknown as SAPSystem[] })).toEqual([]);
  });
});

describe('auto-skill preferences', () => {
  it.each([
    ['no document', undefined, true, true],
    ['no chat block', { providers: [] }, true, true],
    [
      'both off',
      { providers: [], chat: { autoSkill: false, autoSkillInvite: false } },
      false,
      false,
    ],
    [
      'only exactly false turns it off',
      { providers: [], chat: { autoSkill: 0, autoSkillInvite: null } },
      true,
      true,
    ],
    ['one off', { providers: [], chat: { autoSkillInvite: false } }, true, false],
  ])('%s', (_n, doc, skill, invite) => {
    expect(autoSkillEnabled(doc as FileSettings | undefined)).toBe(skill);
    expect(autoSkillInviteEnabled(doc as FileSettings | undefined)).toBe(invite);
  });
});

import { describe, expect, it } from 'vitest';
import type { SAPSystem } from '../api';
import {
  authChangePatch,
  connectBlocked,
  connectValidationError,
  deriveURLFromEndpoint,
  loadDraftFrom,
  mergeDiscoveredSystems,
  normalizeActiveSystem,
  patchDraft,
  preparedSAPSystem,
  systemFromSummary,
  systemImportKey,
  upsertSystem,
  visibleSystems,
} from './sapRules';

describe('deriveURLFromEndpoint', () => {
  it.each([
    ['host:00', 'https://host:44300'],
    ['host:7', 'https://host:44307'],
    ['  host:07 ', 'https://host:44307'],
    ['sap-dev.example.com:12', 'https://sap-dev.example.com:44312'],
    ['host:007', ''],
    ['host:ab', ''],
    ['host (3601)', ''],
    ['host :00', ''],
    ['host:', ''],
    ['', ''],
  ])('%j → %j', (ep, url) => {
    expect(deriveURLFromEndpoint(ep)).toBe(url);
  });
});

describe('import of discovered systems', () => {
  it('maps summaries with and without URL', () => {
    const a = systemFromSummary({
      sid: 'DEV',
      url: 'https://dev:44300',
      endpoint: 'dev:00',
      client: '100',
    });
    const b = systemFromSummary({
      sid: '',
      description: 'Quality',
      endpoint: 'qa:01',
      authHint: 'spnego',
    });
    expect(a).toMatchObject({
      name: 'DEV',
      url: 'https://dev:44300',
      language: 'EN',
      active: true,
    });
    expect(a.authMethod).toBeUndefined();
    expect(b).toMatchObject({ name: 'Quality', url: 'https://qa:44301', authMethod: 'spnego' });
    expect(a.id).not.toBe(b.id);
    expect(a.user).toBeUndefined();
  });

  it.each([
    [{ url: ' HTTPS://Dev:44300 ', client: '100 ' }, 'url:https://dev:44300|client:100'],
    [{ name: 'DEV', endpoint: 'MS (3601)', client: '100' }, 'dev|ms (3601)|100'],
  ])('import key of %j', (s, key) => {
    expect(systemImportKey(s)).toBe(key);
  });

  it('appends only new keys, also among the discovered rows themselves', () => {
    const existing: SAPSystem[] = [{ id: 'x', url: 'https://dev:44300', client: '100' }];
    const found: SAPSystem[] = [
      { id: 'n1', url: 'https://DEV:44300 ', client: ' 100' },
      { id: 'n2', name: 'MS', endpoint: 'ms (1)', client: '200' },
      { id: 'n3', name: 'ms', endpoint: 'MS (1)', client: '200' },
    ];
    expect(mergeDiscoveredSystems(existing, found).map((r) => r.id)).toEqual(['x', 'n2']);
    expect(mergeDiscoveredSystems(existing, [found[0]!])).toBe(existing);
  });
});

it.each([
  [[], 'a', ''],
  [[{ id: 'a' }, { id: 'b' }], 'b', 'b'],
  [[{ id: 'a' }, { id: 'b' }], 'gone', 'a'],
  [[{ id: 'a' }], undefined, 'a'],
])('normalizeActiveSystem(%j, %j) = %j', (rows, id, want) => {
  expect(normalizeActiveSystem(rows as SAPSystem[], id)).toBe(want);
});

describe('drafts', () => {
  it('heals a stored row without URL from its endpoint and normalizes it', () => {
    const d = loadDraftFrom({
      id: 'r',
      endpoint: 'host:00',
      authMethod: 'kerberos' as SAPSystem['authMethod'],
      language: '',
      active: undefined,
    });
    expect(d).toMatchObject({
      url: 'https://host:44300',
      language: 'EN',
      insecure: false,
      active: true,
    });
    expect('authMethod' in d).toBe(false);
  });

  it('prepares each sign-on kind', () => {
    const draft: SAPSystem = {
      id: 'r',
      name: ' DEV ',
      url: ' https://dev:44300 ',
      user: ' U ',
      client: ' 100 ',
      password: 'pw',
      language: ' ',
      clientCertSource: 'pkcs11',
      clientCertPKCS11Module: ' /m.so ',
      clientCertPKCS11TokenLabel: ' T ',
      clientCertSubject: ' cn ',
    };
    const pw = preparedSAPSystem(draft, 'password');
    expect(pw).toMatchObject({
      name: 'DEV',
      url: 'https://dev:44300',
      user: 'U',
      client: '100',
      password: 'pw',
      language: 'EN',
    });
    expect(JSON.parse(JSON.stringify(pw))).not.toHaveProperty('clientCertSource');
    expect(preparedSAPSystem(draft, 'spnego')).toMatchObject({
      authMethod: 'spnego',
      password: '',
    });
    expect(preparedSAPSystem(draft, 'clientcert')).toMatchObject({
      authMethod: 'clientcert',
      clientCertSource: 'pkcs11',
      clientCertPKCS11Module: '/m.so',
      clientCertPKCS11TokenLabel: 'T',
      clientCertSubject: 'cn',
    });
    const win = preparedSAPSystem({ ...draft, clientCertSource: undefined }, 'clientcert');
    expect(win.clientCertSource).toBe('winstore');
    expect(win.clientCertPKCS11Module).toBeUndefined();
  });

  it('saving a row under another sign-on kind drops the old kind from the stored row', () => {
    const stored: SAPSystem = {
      id: 'r',
      authMethod: 'spnego',
      credentialRef: 'tovi:sap:r',
      url: 'u',
    };
    const merged = upsertSystem(
      [stored],
      preparedSAPSystem({ ...stored, authMethod: undefined, user: 'U', password: 'p' }),
    );
    const back = JSON.parse(JSON.stringify(merged[0]));
    expect(back.authMethod).toBeUndefined();
    expect(back.credentialRef).toBe('tovi:sap:r');
    expect(upsertSystem([stored], { id: 'new' }).map((r) => r.id)).toEqual(['r', 'new']);
  });

  it('switching the sign-on kind clears the password and sets a certificate source', () => {
    const d: SAPSystem = { id: 'r', password: 'typed' };
    expect(authChangePatch(d, 'spnego')).toMatchObject({ authMethod: 'spnego', password: '' });
    expect(authChangePatch(d, 'clientcert')).toMatchObject({
      clientCertSource: 'winstore',
      password: '',
    });
    expect(authChangePatch({ ...d, password: '' }, 'password')).toMatchObject({
      authMethod: undefined,
      password: '',
    });
  });

  it('a masked password is dropped when the URL moves to another host, kept on the same host', () => {
    const d = loadDraftFrom({ id: 'r', url: 'https://dev:44300', password: '••••' });
    expect(patchDraft(d, { url: 'https://dev:44300/sap' }).password).toBe('••••');
    expect(patchDraft(d, { url: 'https://other:44300' }).password).toBe('');
    expect(patchDraft({ ...d, password: 'typed' }, { url: 'https://other:44300' }).password).toBe(
      'typed',
    );
  });
});

describe('connect validation', () => {
  const base: SAPSystem = {
    id: 'r',
    url: 'https://h:44300',
    client: '100',
    user: 'U',
    password: 'p',
  };
  it.each<[string, SAPSystem, string]>([
    ['complete password row', base, ''],
    ['masked password counts', { ...base, password: '••••' }, ''],
    ['blank URL', { ...base, url: '   ' }, 'System URL, SAP Client, and Username are required.'],
    ['no user', { ...base, user: '' }, 'System URL, SAP Client, and Username are required.'],
    ['no password', { ...base, password: '' }, 'Password is required for password authentication.'],
    ['SSO without password', { ...base, authMethod: 'spnego', password: '' }, ''],
    ['cert without user', { ...base, authMethod: 'clientcert', user: '' }, ''],
    [
      'cert without client',
      { ...base, authMethod: 'clientcert', client: '' },
      'System URL and SAP Client are required.',
    ],
    [
      'pkcs11 without module',
      {
        ...base,
        authMethod: 'clientcert',
        clientCertSource: 'pkcs11',
        clientCertPKCS11TokenLabel: 'T',
      },
      'PKCS#11 module path is required for token authentication.',
    ],
    [
      'pkcs11 without label',
      {
        ...base,
        authMethod: 'clientcert',
        clientCertSource: 'pkcs11',
        clientCertPKCS11Module: '/m.so',
      },
      'PKCS#11 token label is required for token authentication.',
    ],
  ])('%s', (_n, row, msg) => {
    expect(connectValidationError(preparedSAPSystem(row))).toBe(msg);
  });

  it.each<[string, SAPSystem, boolean]>([
    ['complete', base, false],
    ['blank URL enables the button (checked untrimmed)', { ...base, url: '  ' }, false],
    ['empty URL', { ...base, url: '' }, true],
    ['password kind without password', { ...base, password: '' }, true],
    [
      'winstore cert without user',
      { ...base, authMethod: 'clientcert', user: '', password: '' },
      false,
    ],
    [
      'pkcs11 without label',
      {
        ...base,
        authMethod: 'clientcert',
        clientCertSource: 'pkcs11',
        clientCertPKCS11Module: 'm',
      },
      true,
    ],
  ])('Connect blocked: %s', (_n, d, want) => {
    expect(connectBlocked(d)).toBe(want);
  });
});

describe('table paging and filters', () => {
  const rows: SAPSystem[] = Array.from({ length: 23 }, (_, i) => ({
    id: `r${i + 1}`,
    name: `SYS${i + 1}`,
    client: i === 4 ? '777' : '100',
    active: i === 0 ? false : i === 1 ? true : undefined,
  }));

  it('pages 23 rows into three, clamps an out-of-range page', () => {
    const p3 = visibleSystems(rows, false, '', 3);
    expect(p3).toMatchObject({ totalPages: 3, page: 3, first: 21, last: 23, visibleCount: 23 });
    expect(p3.rows.map((r) => r.id)).toEqual(['r21', 'r22', 'r23']);
    expect(visibleSystems(rows.slice(0, 10), false, '', 3)).toMatchObject({
      totalPages: 1,
      page: 1,
    });
  });

  it('searches by client and hides only rows marked inactive', () => {
    expect(visibleSystems(rows, false, ' 777 ', 1).rows.map((r) => r.id)).toEqual(['r5']);
    const act = visibleSystems(rows, true, '', 1);
    expect(act.visibleCount).toBe(22);
    expect(act.rows[0]!.id).toBe('r2');
    expect(visibleSystems(rows, false, 'nothing', 1)).toMatchObject({
      visibleCount: 0,
      totalPages: 1,
      first: 0,
    });
  });
});

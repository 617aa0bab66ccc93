import { describe, expect, it } from 'vitest';
import {
  NO_LABELED_TOKENS_MSG,
  NO_TOKENS_MSG,
  isSAPSLCModulePath,
  preflightOutcome,
  slcTokenLabel,
  tokenDiscoveryOutcome,
} from './smartCard';

it.each([
  ['C:\\Program Files\\SAP\\FrontEnd\\SecureLogin\\lib\\sbuspkcs11.dll', true],
  ['/Applications/Secure Login Client.app/LIBSBUSPKCS11.DYLIB', true],
  ['  /usr/lib/libsbuspkcs11.so ', true],
  ['libsbuspkcs11.dll', true],
  ['/usr/lib/libsbuspkcs11.so.1', false],
  ['/Library/OpenSC/lib/opensc-pkcs11.so', false],
  ['', false],
])('isSAPSLCModulePath(%j) = %s', (p, want) => {
  expect(isSAPSLCModulePath(p)).toBe(want);
});

it('keeps a typed label for Secure Login Client, else the stable virtual token', () => {
  expect(slcTokenLabel('  ')).toBe('Secure Login');
  expect(slcTokenLabel(' Mine ')).toBe('Mine');
});

describe('token discovery', () => {
  it.each([
    [{ ok: false, error: 'driver crashed' }, false, 'driver crashed', undefined],
    [{ ok: false }, false, 'PKCS#11 token discovery failed.', undefined],
    [{ ok: true, tokens: [] }, false, NO_TOKENS_MSG, undefined],
    [{ ok: true, tokens: [{ slot: 0, label: '' }] }, false, NO_LABELED_TOKENS_MSG, undefined],
    [
      {
        ok: true,
        tokens: [
          { slot: 0, label: '' },
          { slot: 1, label: 'CARD' },
        ],
      },
      true,
      'Found 1 token label. Token label filled.',
      'CARD',
    ],
    [
      {
        ok: true,
        tokens: [
          { slot: 0, label: 'A' },
          { slot: 1, label: 'B' },
        ],
      },
      true,
      'Found 2 token labels. Choose the matching token label below.',
      undefined,
    ],
  ])('%j', (res, ok, msg, fill) => {
    const out = tokenDiscoveryOutcome(res);
    expect(out).toMatchObject({ ok, msg });
    expect(out.fill).toBe(fill);
  });

  it('offers only labelled tokens as choices', () => {
    const out = tokenDiscoveryOutcome({
      ok: true,
      tokens: [
        { slot: 0, label: '' },
        { slot: 1, label: 'A' },
        { slot: 2, label: 'B' },
      ],
    });
    expect(out.tokens!.map((t) => t.label)).toEqual(['A', 'B']);
  });
});

describe('preflight', () => {
  const tokens = [
    { slot: 1, label: 'ZDEMO Token' },
    { slot: 2, label: '' },
  ];
  it('passes only on an exact label', () => {
    expect(preflightOutcome({ ok: true, tokens }, 'ZDEMO Token')).toBeNull();
    expect(preflightOutcome({ ok: true, tokens }, 'zdemo token')).toMatchObject({
      ok: false,
      msg: 'PKCS#11 token label "zdemo token" is not visible. Use Discover token labels and select one of the visible labels.',
      tokens: [{ slot: 1, label: 'ZDEMO Token' }],
    });
  });
  it.each([
    [{ ok: true, tokens: [] }, NO_TOKENS_MSG],
    [{ ok: true, tokens: [{ slot: 0, label: '' }] }, NO_LABELED_TOKENS_MSG],
    [{ ok: false, error: 'locked' }, 'locked'],
    [{ ok: false }, 'PKCS#11 token discovery failed.'],
  ])('fails on %j', (res, msg) => {
    expect(preflightOutcome(res, 'X')).toMatchObject({ ok: false, msg });
  });
});

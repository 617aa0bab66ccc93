import { describe, expect, it } from 'vitest';
import { hostChanged, hostOf, redactSecrets } from './secrets';

describe('hostOf', () => {
  it.each([
    ['https://API.example.com/v1', 'api.example.com'],
    ['https://api.example.com:8443/x', 'api.example.com:8443'],
    ['api.example.com/v1', 'api.example.com'],
    ['  ', ''],
  ])('%j → %j', (url, host) => {
    expect(hostOf(url)).toBe(host);
  });

  it('a path or case edit is not a host change; a port or host edit is', () => {
    expect(hostChanged('https://h.example/v1', 'https://H.example/v2')).toBe(false);
    expect(hostChanged('https://h.example', 'https://h.example:444')).toBe(true);
    expect(hostChanged('', 'https://h.example')).toBe(true);
  });
});

describe('redactSecrets', () => {
  it('hides plain secrets that an error text echoes, leaves masked and short ones', () => {
    const msg = 'upstream said: invalid key sk-live-123456 for user; pin 12';
    expect(redactSecrets(msg, ['sk-live-123456', '12', 'sk-••••3456', undefined])).toBe(
      'upstream said: invalid key •••• for user; pin 12',
    );
  });

  it.each([
    ['percent-encoded', 'GET /login?pw=p%40ss%2Fw%20rd%26 failed'],
    ['percent-encoded in lower case', 'GET /login?pw=p%40ss%2fw%20rd%26 failed'],
    ['form-encoded', 'GET /login?pw=p%40ss%2Fw+rd%26 failed'],
    ['as a URL', 'GET /login/p@ss/w%20rd& failed'],
  ])('hides a secret the bridge echoes %s', (_n, msg) => {
    const out = redactSecrets(msg, ['p@ss/w rd&']);
    expect(out).not.toMatch(/ss/);
    expect(out).toContain('••••');
  });
});

import { describe, expect, it } from 'vitest';
import { DEFAULT_SIDECAR_URL, resolveBridgeBase, toWebSocketUrl } from './base';

const page = (href: string) => {
  const u = new URL(href);
  return { protocol: u.protocol, origin: u.origin };
};

describe('where the bridge is', () => {
  it.each([
    [
      'a page served by the bridge',
      { location: page('http://127.0.0.1:7878/?desktop=1') },
      'http://127.0.0.1:7878',
    ],
    [
      'a page over https',
      { location: page('https://tovi.example.com/app') },
      'https://tovi.example.com',
    ],
    [
      'the embedded origin',
      { location: { protocol: 'tovi:', origin: 'tovi://localhost' } },
      DEFAULT_SIDECAR_URL,
    ],
    ['a file page', { location: { protocol: 'file:', origin: 'null' } }, DEFAULT_SIDECAR_URL],
    ['no page at all', {}, DEFAULT_SIDECAR_URL],
    [
      'the override on the embedded origin',
      {
        location: { protocol: 'tovi:', origin: 'tovi://localhost' },
        __TOVI_BRIDGE__: 'http://127.0.0.1:9999/',
      },
      'http://127.0.0.1:9999',
    ],
    [
      'the override on an http page',
      { location: page('http://localhost:5173/'), __TOVI_BRIDGE__: 'http://127.0.0.1:7000' },
      'http://127.0.0.1:7000',
    ],
    [
      'a blank override is ignored',
      { location: page('http://localhost:5173/'), __TOVI_BRIDGE__: '  ' },
      'http://localhost:5173',
    ],
    [
      'a non-text override is ignored',
      { location: page('http://localhost:5173/'), __TOVI_BRIDGE__: 42 },
      'http://localhost:5173',
    ],
  ])('%s', (_n, scope, base) => {
    expect(resolveBridgeBase(scope)).toBe(base);
  });

  it('reads the real page by default', () => {
    expect(resolveBridgeBase()).toBe(window.location.origin);
    window.__TOVI_BRIDGE__ = 'http://127.0.0.1:1234';
    try {
      expect(resolveBridgeBase()).toBe('http://127.0.0.1:1234');
    } finally {
      delete window.__TOVI_BRIDGE__;
    }
  });

  it.each([
    ['http://127.0.0.1:7878', 'ws://127.0.0.1:7878/ws'],
    ['https://h.example.com', 'wss://h.example.com/ws'],
    ['HTTPS://H.example.com', 'wss://H.example.com/ws'],
  ])('the socket of %s is %s', (base, url) => {
    expect(toWebSocketUrl(base, '/ws')).toBe(url);
  });
});

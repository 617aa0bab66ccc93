// @vitest-environment node
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { json, LoopbackBridge } from './loopbackBridge';

let bridge: LoopbackBridge;
beforeAll(async () => {
  bridge = await LoopbackBridge.start({ 'PUT /api/settings': json({ ok: true }) });
});
afterAll(() => bridge.close());

describe('loopback bridge CORS', () => {
  it.each([
    ['tovi://localhost', 'tovi://localhost'],
    ['http://localhost:4173', 'http://localhost:4173'],
    ['https://x.example.com', 'https://x.example.com'],
    ['null', null],
  ])('answers a JSON preflight from %s', async (origin, allowed) => {
    const res = await fetch(`${bridge.url}/api/settings`, {
      method: 'OPTIONS',
      headers: {
        Origin: origin,
        'Access-Control-Request-Method': 'PUT',
        'Access-Control-Request-Headers': 'content-type',
      },
    });
    expect(res.status).toBe(204);
    expect(res.headers.get('access-control-allow-origin')).toBe(allowed);
    if (allowed) expect(res.headers.get('access-control-allow-headers')).toBe('content-type');
  });

  it('logs requests but not preflights, and answers unknown routes with a JSON 404', async () => {
    const before = bridge.log.length;
    const res = await fetch(`${bridge.url}/api/nope?x=1`, {
      headers: { Origin: 'tovi://localhost' },
    });
    expect(res.status).toBe(404);
    expect(await res.json()).toEqual({ error: 'no route GET /api/nope' });
    expect(res.headers.get('access-control-allow-origin')).toBe('tovi://localhost');
    expect(bridge.log.slice(before).map((r) => r.url)).toEqual(['/api/nope?x=1']);
    await expect(bridge.waitFor('/api/nope')).resolves.toHaveLength(1);
  });
});

import { describe, expect, it, vi } from 'vitest';
import type { FileSettings, StreamEvent } from '../api';
import { FakeBridgeClient } from './FakeBridgeClient';
import { MASK, maskSecret } from './masking';

describe('maskSecret', () => {
  it.each([
    ['', ''],
    ['abcd', MASK],
    ['abcde', MASK],
    ['1234567', MASK],
    ['12345678901', MASK],
    ['123456789012', `123${MASK}9012`],
    ['zx-trial-setvalueq', `zx-${MASK}lueq`],
  ])('%j → %j', (value, masked) => {
    expect(maskSecret(value)).toBe(masked);
  });

  it('never shows more than seven characters of any secret', () => {
    for (let n = 1; n <= 40; n++) {
      const secret = 'x'.repeat(n);
      const shown = maskSecret(secret).replaceAll('•', '');
      expect(shown.length).toBeLessThanOrEqual(Math.min(7, Math.max(0, n - 5)));
    }
  });
});

function withSecrets(): FileSettings {
  return {
    providers: [
      {
        id: 'p1',
        baseUrl: 'https://llm.example.com',
        model: 'm',
        apiKey: 'stored-key-0123456789',
        customHeaders: [
          { id: 'h1', name: 'X-One', value: 'header-one-secret-value' },
          { name: 'X-Two', value: 'header-two-secret-value' },
        ],
      },
    ],
    sap: { systems: [{ id: 's1', password: 'sap-password-long-enough' }], activeId: 's1' },
  };
}

describe('settings round trip', () => {
  it('answers masked secrets and keeps the stored ones when they come back masked', async () => {
    const client = new FakeBridgeClient({ settings: withSecrets() });
    const read = await client.getSettings();
    const p = read.providers?.[0];
    expect(p?.apiKey).toContain('•');
    expect(p?.customHeaders?.every((h) => h.value?.includes('•'))).toBe(true);
    expect(read.sap?.systems?.[0]?.password).toContain('•');

    const saved = await client.saveSettings(read);
    expect(saved).toEqual(read);
    expect(client.savedSettings).toEqual({ ...withSecrets() });
  });

  it('takes a new plain value, and a masked value of an unknown row becomes empty', async () => {
    const client = new FakeBridgeClient({ settings: withSecrets() });
    const read = await client.getSettings();
    const [p] = read.providers ?? [];
    if (!p) throw new Error('no provider');
    p.apiKey = 'replacement-key-abcdef';
    read.providers = [p, { id: 'p-new', baseUrl: 'x', model: 'y', apiKey: `ab${MASK}cdef` }];
    read.sap = { systems: [{ id: 's-new', password: MASK }] };
    await client.saveSettings(read);
    const stored = client.savedSettings;
    expect(stored.providers?.map((x) => x.apiKey)).toEqual(['replacement-key-abcdef', '']);
    expect(stored.providers?.[0]?.customHeaders?.map((h) => h.value)).toEqual([
      'header-one-secret-value',
      'header-two-secret-value',
    ]);
    expect(stored.sap?.systems?.[0]?.password).toBe('');
  });

  it('gives a document without an SAP block an empty one, and never shares the store', async () => {
    const client = new FakeBridgeClient();
    await client.saveSettings({ providers: [] });
    expect(client.savedSettings.sap).toEqual({ systems: [] });

    const read = await client.getSettings();
    read.providers?.push({ id: 'edited', baseUrl: '', model: '' });
    expect(client.savedSettings.providers).toEqual([]);

    const tree = await client.getChats();
    tree.workspaces.length = 0;
    expect((await client.getChats()).workspaces).toHaveLength(1);
  });
});

describe('engine and readiness', () => {
  it.each([
    ['ready', 'ready', undefined],
    ['cold', 'ready', undefined],
    ['unavailable', 'error', 'Brask is unavailable.'],
    ['stopped', 'error', 'Brask is stopped.'],
  ] as const)('engine %s → overall %s', async (engineState, overall, message) => {
    const r = await new FakeBridgeClient({ engineState }).probeReadiness();
    expect(r.overall).toBe(overall);
    if (message) {
      expect(r.message).toBe(message);
      expect(r.checks?.map((c) => c.action)).toEqual(['retry', 'retry', undefined]);
    }
  });

  it('a readiness option wins over the engine state and is answered as a copy', async () => {
    const readiness = { overall: 'warn', message: 'custom', checks: [] };
    const client = new FakeBridgeClient({ engineState: 'stopped', readiness });
    const r = await client.probeReadiness();
    expect(r).toEqual(readiness);
    r.checks?.push({ id: 'x', label: '', status: '', message: '' });
    expect((await client.probeReadiness()).checks).toEqual([]);
  });

  it('subscribers get nothing until emit or setState, and nothing after unsubscribing', async () => {
    const client = new FakeBridgeClient();
    const first = vi.fn<(e: StreamEvent) => void>();
    const second = vi.fn<(e: StreamEvent) => void>();
    const stop = client.subscribe(first);
    client.subscribe(second);
    expect(first).not.toHaveBeenCalled();

    client.setState('restarting');
    expect(first).toHaveBeenCalledWith({
      kind: 'state',
      state: { state: 'restarting', personaId: 'developer', workspaceId: 'ws-test' },
    });
    expect((await client.getState()).engine.state).toBe('restarting');

    stop();
    client.emit({ kind: 'shutdown' });
    expect(first).toHaveBeenCalledTimes(1);
    expect(second).toHaveBeenCalledTimes(2);
  });

  it('setPersona is recorded but never changes the reported persona', async () => {
    const client = new FakeBridgeClient();
    await client.setPersona('architect');
    expect(client.switchedPersona).toBe('architect');
    expect((await client.getState()).engine.personaId).toBe('developer');
  });
});

describe('SAP systems', () => {
  it('an explicit empty landscape answers the notice; the baseline answers systems only', async () => {
    const empty = await new FakeBridgeClient({ systems: [] }).getSystems();
    expect(empty.systems).toEqual([]);
    expect(empty.notice).toMatch(/^No SAP systems found\./);
    const baseline = await new FakeBridgeClient().getSystems();
    expect(baseline.systems.map((s) => s.sid)).toEqual(['DEV', 'QA']);
    expect(baseline.notice).toBeUndefined();
  });

  it('reports each stored system connected unless the status map says false', async () => {
    const client = new FakeBridgeClient({ systemStatuses: { 'sys-qa': false, other: false } });
    expect(await client.getSystemsStatus()).toEqual([
      { systemId: 'sys-dev', connected: true },
      { systemId: 'sys-qa', connected: false },
    ]);
  });

  it('connect keeps the transient PIN only in lastConnectOptions and fails as a result', async () => {
    const ok = new FakeBridgeClient({ engineState: 'unavailable' });
    const res = await ok.connectSystem({ clientCertPIN: '1234' });
    expect(res).toEqual({
      ok: true,
      engine: { state: 'unavailable', personaId: 'developer', workspaceId: 'ws-test' },
    });
    expect(ok.lastConnectOptions).toEqual({ clientCertPIN: '1234' });
    expect(JSON.stringify(ok.savedSettings)).not.toContain('1234');

    const bad = await new FakeBridgeClient({ connectError: 'logon failed' }).connectSystem();
    expect(bad).toEqual({ ok: false, error: 'logon failed' });
  });

  it('call records the request, answers the canned result or the forced failure', async () => {
    const client = new FakeBridgeClient();
    const res = await client.call({ requestId: 'r1', scope: 'code', tool: 'get-class' });
    expect(res.result).toMatchObject({ RequestID: 'r1', Tool: 'get-class', IsError: false });
    expect(client.calls).toHaveLength(1);
    const failing = new FakeBridgeClient({ callError: new Error('denied') });
    await expect(failing.call({ requestId: 'r2', scope: 's', tool: 't' })).rejects.toThrow(
      'denied',
    );
    expect(failing.calls).toHaveLength(1);
  });
});

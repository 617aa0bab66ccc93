import { afterEach, describe, expect, it, vi } from 'vitest';
import { createDemoClient } from './demoClient';

const demo = (query: string) => createDemoClient(new URLSearchParams(query));

describe('createDemoClient', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it.each([
    ['demo=1', 'ready'],
    ['demo=1&engine=ready', 'ready'],
    ['demo=1&engine=unavailable', 'unavailable'],
    ['demo=1&engine=restarting', 'restarting'],
    ['demo=1&engine=stopped', 'stopped'],
    ['demo=1&engine=cold', 'ready'],
    ['demo=1&engine=bogus', 'ready'],
  ])('%s starts the engine %s', async (query, state) => {
    const client = demo(query);
    expect((await client.getState()).engine.state).toBe(state);
    const readiness = await client.probeReadiness();
    expect(readiness.overall).toBe(state === 'ready' ? 'ready' : 'error');
  });

  it('lays the showcase over the baseline', async () => {
    const client = demo('demo=1');
    const settings = await client.getSettings();
    expect(settings.sap?.systems?.map((s) => s.id)).toEqual([
      'sys-dev',
      'sys-qa',
      'sys-prd',
      'sys-dr',
      'sys-sbx',
    ]);
    expect((await client.getSystemsStatus()).every((s) => s.connected)).toBe(true);
    expect((await client.getChats()).activeChatId).toBe('chat-fresh');
    expect(await client.detectPKCS11Module()).toEqual({
      found: true,
      module: '/Library/OpenSC/lib/opensc-pkcs11.so',
      source: 'opensc',
    });
  });

  it('sap=empty reports the unconfigured state even while the engine is ready', async () => {
    const client = demo('demo=1&sap=empty');
    expect((await client.getState()).engine.state).toBe('ready');
    const readiness = await client.probeReadiness();
    expect(readiness.overall).toBe('error');
    expect(readiness.checks?.filter((c) => c.action === 'select-system').map((c) => c.id)).toEqual([
      'qbr',
      'sap',
    ]);
    expect(await client.getSystemsStatus()).toEqual([]);
    expect((await client.getSettings()).sap).toEqual({ systems: [], activeId: '' });
    // The landscape is still offered for import.
    expect((await client.getSystems()).systems).toHaveLength(5);
  });

  it('invite=1 turns a plain question into a skill invitation; other values do not', async () => {
    const ask = async (query: string) => {
      const kinds: string[] = [];
      const client = demo(query);
      vi.useFakeTimers();
      const reply = client.chat({ messages: [{ role: 'user', content: 'jobs?' }] }, (e) =>
        kinds.push(e.kind),
      );
      await vi.runAllTimersAsync();
      await reply;
      vi.useRealTimers();
      return kinds.at(-1);
    };
    expect(await ask('demo=1&invite=1')).toBe('invite_proposed');
    expect(await ask('demo=1&invite=yes')).toBe('done');
  });
});

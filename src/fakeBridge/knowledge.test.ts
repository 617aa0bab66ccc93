import { afterEach, describe, expect, it, vi } from 'vitest';
import { MindError } from '../api';
import { buildDemoOverrides } from '../demoShowcase';
import { FakeBridgeClient } from './FakeBridgeClient';

const showcase = () => new FakeBridgeClient({ kb: buildDemoOverrides().kb });

describe('knowledge base', () => {
  it.each([
    ['showcase', showcase, { objects: 7, edges: 6, config: 4 }, 6],
    ['baseline', () => new FakeBridgeClient(), { objects: 3, edges: 2, config: 1 }, 3],
    [
      'no objects',
      () => new FakeBridgeClient({ kb: { entities: [], docs: [] } }),
      { objects: 0, edges: 0, config: 0 },
      0,
    ],
  ])('derives the %s counts', async (_, make, counts, docs) => {
    const state = await make().kbState('zdemo');
    expect(state.counts).toEqual(counts);
    expect(state.docs).toHaveLength(docs);
    expect(state.lastRun).toMatchObject({ scope: 'zdemo', added: counts.objects });
  });

  it('a sync records the scope, ignores a forced state and reports each system', async () => {
    const forced = { ready: false, counts: { objects: 99, edges: 0, config: 0 } };
    const client = new FakeBridgeClient({ kb: { state: forced } });
    expect((await client.kbState('s')).counts.objects).toBe(99);
    const synced = await client.kbSync({ scope: 'zdemo', systemIds: ['sys-dev', 'sys-qa'] });
    expect(client.lastKBSyncScope).toBe('zdemo');
    expect(synced.counts.objects).toBe(3);
    expect(synced.systems?.map((s) => [s.systemId, s.success])).toEqual([
      ['sys-dev', true],
      ['sys-qa', true],
    ]);
  });

  it('fails a sync with the forced error', async () => {
    const client = new FakeBridgeClient({ kb: { syncError: new Error('sync down') } });
    await expect(client.kbSync({ scope: 'x' })).rejects.toThrow('sync down');
    expect(client.lastKBSyncScope).toBe('');
  });

  it.each([
    [
      { kind: 'whereUsed', entityId: 'okf:obj/ZCL_SD_PRICING' },
      ['ZCL_SD_ORDER', 'ZCL_MM_PURCHASE', 'ZCL_FI_RECON'],
    ],
    [
      { kind: 'entity', objectType: 'CLAS' },
      ['ZCL_SD_PRICING', 'ZCL_SD_ORDER', 'ZCL_MM_PURCHASE', 'ZCL_FI_RECON'],
    ],
    [{ kind: 'entity', table: 'TVARVC' }, ['BUKRS_ACTIVE', 'Z_PRICE_LIMIT']],
    [
      { kind: 'configForObject', entityId: 'okf:obj/ZDEMO_REPORT' },
      ['BUKRS_ACTIVE', 'Z_PRICE_LIMIT', '1000', 'VAT'],
    ],
  ])('query %j', async (query, names) => {
    const res = await showcase().kbQuery({ scope: 'zdemo', ...query });
    expect(res.kind).toBe(query.kind);
    expect(res.entities?.map((e) => e.id.split('/').pop())).toEqual(names);
  });

  it('renders a document by its listed kind, "doc" otherwise', async () => {
    const client = showcase();
    expect(await client.kbDoc('zdemo', 'module-handbook-sd.md')).toEqual({
      kind: 'moduleHandbook',
      name: 'module-handbook-sd.md',
      content: '# module-handbook-sd.md\n\nDemo documentation rendered from the zdemo Mind.',
    });
    expect((await client.kbDoc('zdemo', 'other.md')).kind).toBe('doc');
  });
});

describe('memory', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it('has a graph of 30 nodes and 49 links whose ends all exist', async () => {
    const graph = await new FakeBridgeClient().mindGraph({ focus: 'ignored' });
    expect(graph.nodes).toHaveLength(30);
    expect(graph.links).toHaveLength(49);
    const ids = new Set(graph.nodes.map((n) => n.id));
    expect(ids.size).toBe(30);
    const dangling = graph.links.filter((l) => !ids.has(l.source) || !ids.has(l.target));
    expect(dangling).toEqual([]);
    const kinds = graph.links.reduce<Record<string, number>>((m, l) => {
      m[l.kind ?? ''] = (m[l.kind ?? ''] ?? 0) + 1;
      return m;
    }, {});
    expect(kinds).toEqual({ references: 11, calls: 3, uses: 4, affects: 4, co_occurs: 27 });
  });

  it('answers session details, and 404 for an unknown session', async () => {
    const client = new FakeBridgeClient();
    const sessions = await client.mindSessions();
    expect(sessions.map((s) => s.id)).toEqual(['run-2c9f1a', 'run-7b3e0d', 'run-9f4a2c']);
    expect(sessions[0]?.updatedAt).toBe(client.loadedAt - 25 * 60_000);
    const detail = await client.mindSessionDetail('run-2c9f1a');
    expect(detail.events?.map((e) => e.type)).toEqual([
      'chat_user',
      'tool_call',
      'tool_result',
      'chat_assistant',
      'incident_finding',
    ]);
    expect((await client.mindSessionDetail('run-7b3e0d')).events).toEqual([]);
    const err = await client.mindSessionDetail('nope').catch((e: unknown) => e);
    expect(err).toBeInstanceOf(MindError);
    expect(err).toMatchObject({ message: 'session not found', status: 404 });
  });

  it('dates sessions and library documents from the page load, not from each instance', async () => {
    const first = new FakeBridgeClient();
    vi.useFakeTimers({ now: Date.now() + 3 * 3_600_000 });
    const later = new FakeBridgeClient();
    expect(later.loadedAt).toBe(first.loadedAt);
    expect(await later.mindSessions()).toEqual(await first.mindSessions());
    expect(await later.doclibList()).toEqual(await first.doclibList());
  });

  it('records management calls without changing what is read', async () => {
    const client = new FakeBridgeClient();
    await client.renameMindSession('run-2c9f1a', 'Renamed');
    await client.deleteMindSession('run-7b3e0d');
    await client.pinMindSession('run-9f4a2c');
    await client.clearMind();
    expect(client.lastMindRename).toEqual({ id: 'run-2c9f1a', title: 'Renamed' });
    expect(client.lastMindDelete).toBe('run-7b3e0d');
    expect(client.lastMindPin).toBe('run-9f4a2c');
    expect(client.mindCleared).toBe(true);
    const sessions = await client.mindSessions();
    expect(sessions.map((s) => [s.title, s.pinned])).toEqual([
      ['Why is ZSD_PRICING_HDR double-posting?', false],
      ['Trace order-to-cash pricing flow', false],
      ['Where is Z_PRICE_LIMIT used?', false],
    ]);
  });

  it('a forced error fails the memory reads but not summarise or health', async () => {
    const client = new FakeBridgeClient({ mind: { error: new MindError('mind offline', 503) } });
    await expect(client.mindGraph({})).rejects.toThrow('mind offline');
    await expect(client.pinMindSession('x')).rejects.toThrow('mind offline');
    expect(client.lastMindPin).toBeNull();
    expect(await client.summarizeMind('chat-1')).toEqual({ ok: true });
    expect(client.lastMindSummarizeSession).toBe('chat-1');
    expect(await client.mindHealth()).toEqual({ brainWired: true, captureFailures: 0 });
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FlowError } from '../api';
import type { FlowWireDef } from '../api';
import { FakeBridgeClient } from './FakeBridgeClient';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2026-08-01T00:00:00Z'));
});
afterEach(() => {
  vi.useRealTimers();
});

const names = async (c: FakeBridgeClient) => (await c.listDashboards()).dashboards.map((d) => d.id);

describe('dashboards', () => {
  it('lists newest first; saving again moves a dashboard to the top', async () => {
    const client = new FakeBridgeClient();
    expect(await names(client)).toEqual(['dash-sales', 'dash-auth']);
    const saved = await client.saveDashboard({
      id: 'dash-auth',
      name: 'Access Risk',
      title: '',
      html: '',
    });
    expect(saved).toMatchObject({ name: 'Access Risk', title: 'Access Risk Summary' });
    expect(saved.description).toBe('Critical transactions + SOD flags across roles.');
    expect(await names(client)).toEqual(['dash-auth', 'dash-sales']);
    expect((await client.getDashboardHTML('dash-auth')).html).toContain('1 SOD conflict');
  });

  it('creates with a fresh id and its HTML; an unknown id fails the update', async () => {
    const client = new FakeBridgeClient();
    const row = await client.saveDashboard({ name: 'Fit-Gap', html: '<p>r</p>' });
    expect(row.id).toMatch(/^dash-[0-9a-f]{1,6}$/);
    expect(await client.getDashboardHTML(row.id)).toEqual({
      id: row.id,
      name: 'Fit-Gap',
      html: '<p>r</p>',
    });
    await expect(client.saveDashboard({ id: 'dash-x', name: 'n' })).rejects.toThrow(
      'unknown dashboard dash-x',
    );
  });

  it('a deleted dashboard answers the placeholder name and no HTML', async () => {
    const client = new FakeBridgeClient();
    await client.deleteDashboard('dash-sales');
    await client.deleteDashboard('dash-sales');
    expect(await client.getDashboardHTML('dash-sales')).toEqual({
      id: 'dash-sales',
      name: 'Dashboard',
      html: '',
    });
    expect(await names(client)).toEqual(['dash-auth']);
  });

  it('answers copies of the rows', async () => {
    const client = new FakeBridgeClient();
    const { dashboards } = await client.listDashboards();
    if (dashboards[0]) dashboards[0].name = 'edited';
    expect((await client.listDashboards()).dashboards[0]?.name).toBe('Sales Overview');
  });
});

describe('flows', () => {
  it('keeps a run history per flow; trial runs add none', async () => {
    const client = new FakeBridgeClient();
    const first = await client.runFlow('flow-failed-jobs');
    const second = await client.runFlow('flow-failed-jobs', 'ws-demo');
    expect(first).toMatchObject({
      flowId: 'flow-failed-jobs',
      status: 'delivered',
      delivered: true,
      chatId: 'demo-flow-chat',
    });
    expect(first.runId).toMatch(/^run-[0-9a-f]{1,8}$/);
    const [flow] = await client.listFlows();
    if (!flow) throw new Error('no seed flow');
    await client.runFlow('draft-id', undefined, { ...flow, id: 'draft-id' });
    expect((await client.flowHistory('flow-failed-jobs')).map((r) => r.runId)).toEqual([
      first.runId,
      second.runId,
    ]);
    expect(await client.flowHistory('draft-id')).toEqual([]);
  });

  it('an unknown flow without a draft fails with 404', async () => {
    const err = await new FakeBridgeClient().runFlow('nope').catch((e: unknown) => e);
    expect(err).toBeInstanceOf(FlowError);
    expect(err).toMatchObject({ message: 'unknown flow', status: 404 });
  });

  it('registers by id, replacing or appending a copy', async () => {
    const client = new FakeBridgeClient();
    const [seed] = await client.listFlows();
    if (!seed) throw new Error('no seed flow');
    expect(seed.nodes.map((n) => n.kind)).toEqual(['schedule-trigger', 'ai', 'visualization']);
    const changed: FlowWireDef = { ...seed, version: 2 };
    expect(await client.registerFlow(changed)).toEqual({ ok: true, id: 'flow-failed-jobs' });
    await client.registerFlow({ ...seed, id: 'flow-2', name: 'Second' });
    changed.name = 'edited after register';
    const flows = await client.listFlows();
    expect(flows.map((f) => [f.id, f.name, f.version])).toEqual([
      ['flow-failed-jobs', 'Failed Jobs Briefing', 2],
      ['flow-2', 'Second', 1],
    ]);
  });
});

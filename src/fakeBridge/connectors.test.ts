import { describe, expect, it } from 'vitest';
import { ConnectorsError } from '../api';
import { FakeBridgeClient } from './FakeBridgeClient';

describe('connectors', () => {
  it('lists four ready connectors and details them by type', async () => {
    const client = new FakeBridgeClient();
    const list = await client.connectorsList();
    expect(list.map((c) => [c.id, c.ready])).toEqual([
      ['conn-jira', true],
      ['conn-mcp', true],
      ['conn-a2a', true],
      ['conn-gdrive', true],
    ]);
    const drive = await client.connectorsDetail('conn-gdrive');
    expect(drive).toMatchObject({
      hasToken: true,
      usesBuiltinClient: true,
      headerNames: ['X-Custom'],
    });
    const mcp = await client.connectorsDetail('conn-mcp');
    expect(mcp.usesBuiltinClient).toBeUndefined();
    expect(mcp.baseUrl).toBeUndefined();
    expect(mcp.params).toBeUndefined();
    const err = await client.connectorsDetail('conn-x').catch((e: unknown) => e);
    expect(err).toBeInstanceOf(ConnectorsError);
    expect(err).toMatchObject({ message: 'unknown connector: conn-x', status: 404 });
  });

  it.each([
    ['conn-jira', undefined, ['ZDEMO-1', 'ZDEMO-2']],
    ['conn-jira', 'ticket', ['ZDEMO-1', 'ZDEMO-2']],
    ['conn-jira', 'tool', []],
    ['conn-mcp', undefined, ['greet', 'search']],
    ['conn-a2a', undefined, []],
    ['conn-unknown', undefined, []],
    ['constructor', undefined, []],
    ['__proto__', 'tool', []],
  ])('resources of %s (kind %s)', async (id, kind, expected) => {
    const res = await new FakeBridgeClient().connectorsResources(id, kind);
    expect(res.map((r) => r.id)).toEqual(expected);
  });

  it('normalises a resource into sections, with the same 404 as the lookup', async () => {
    const client = new FakeBridgeClient();
    const doc = await client.connectorsNormalize('conn-jira', 'ZDEMO-2');
    expect(doc).toEqual({
      source: 'conn-jira',
      resource: 'ZDEMO-2',
      kind: 'ticket',
      title: 'Add export report',
      sections: [
        { heading: 'Title', body: 'Add export report' },
        { heading: 'Summary', body: 'Open · Task' },
        { heading: 'Content', body: 'CSV export of the monthly summary report.' },
      ],
    });
    await expect(client.connectorsNormalize('conn-jira', 'ZDEMO-9')).rejects.toMatchObject({
      message: 'resource not found: ZDEMO-9',
      status: 404,
    });
    expect(
      JSON.parse((await client.connectorsResource('conn-mcp', 'search')).content ?? ''),
    ).toMatchObject({
      properties: { query: { type: 'string' } },
    });
  });

  it('starts OAuth against the provider the id names, and lists drive folders', async () => {
    const client = new FakeBridgeClient();
    const google = await client.connectorsOAuthStart('conn-gdrive');
    expect(google.state).toBe('demo-state-conn-gdrive');
    expect(new URL(google.authUrl).pathname).toBe('/o/oauth2/v2/auth');
    const ms = await client.connectorsOAuthStart('conn-onedrive');
    expect(new URL(ms.authUrl).pathname).toBe('/common/oauth2/v2.0/authorize');
    expect(new URL(ms.authUrl).searchParams.get('client_id')).toBe('demo');
    expect((await client.connectorsFolders('conn-gdrive')).map((f) => f.title)).toEqual([
      'Architecture',
      'Finance',
    ]);
    expect(await client.connectorsFolders('conn-jira')).toEqual([]);
    expect(await client.connectorsFolders('constructor')).toEqual([]);
    await expect(client.connectorsResource('toString', 'x')).rejects.toMatchObject({
      message: 'resource not found: x',
      status: 404,
    });
  });

  it('a forced test result outlives a forced error; everything else fails with it', async () => {
    const error = new ConnectorsError('connectors offline', 503);
    const client = new FakeBridgeClient({
      connectors: { error, testResult: { ok: false, reason: 'token expired' } },
    });
    expect(await client.connectorsTest('conn-jira')).toEqual({
      ok: false,
      reason: 'token expired',
    });
    await expect(client.connectorsList()).rejects.toBe(error);
    await expect(client.connectorsFolders('conn-gdrive')).rejects.toBe(error);
    await expect(new FakeBridgeClient({ connectors: { error } }).connectorsTest('x')).rejects.toBe(
      error,
    );
  });
});

import type { ConnectorsClient } from '../client';
import type {
  ConnectorDetail,
  ConnectorDocView,
  ConnectorOAuthStart,
  ConnectorResourceView,
  ConnectorSummary,
  ConnectorTestResult,
} from '../types';
import { ConnectorsError } from '../errors';
import {
  bodyJSON,
  type Core,
  errorText,
  type Failure,
  list,
  requestJSON,
  send,
  type RequestOptions,
} from './core';

const conn = (label: string): Failure => ({ label, bridgeText: true, as: ConnectorsError });

/**
 * The two list reads answer a list on success; a list as the error body means
 * the bridge's generic connectors handler answered, hence its generic label.
 */
async function connectorList(
  core: Core,
  path: string,
  label: string,
  opts: RequestOptions,
): Promise<ConnectorResourceView[]> {
  const res = await send(core, 'GET', path, opts);
  const body = await bodyJSON(res);
  if (!res.ok) {
    const text = errorText(body);
    const message =
      text ?? (Array.isArray(body) ? `connectors: ${res.status}` : `${label}: ${res.status}`);
    throw new ConnectorsError(message, res.status);
  }
  return list<ConnectorResourceView>(body);
}

export function connectorsSurface(core: Core): ConnectorsClient {
  return {
    async connectorsList() {
      return list<ConnectorSummary>(
        await requestJSON<unknown>(core, 'GET', '/api/connectors', conn('connectors')),
      );
    },
    connectorsDetail: (id) =>
      requestJSON<ConnectorDetail>(
        core,
        'GET',
        '/api/connectors/detail',
        conn('connectors detail'),
        {
          query: { id },
        },
      ),
    connectorsTest: (id) =>
      requestJSON<ConnectorTestResult>(
        core,
        'POST',
        '/api/connectors/test',
        conn('connectors test'),
        {
          json: { id },
        },
      ),
    connectorsResources: (id, kind) =>
      connectorList(core, '/api/connectors/resources', 'connectors resources', {
        query: { id, kind: kind || undefined },
      }),
    connectorsResource: (id, rid) =>
      requestJSON<ConnectorResourceView>(
        core,
        'GET',
        '/api/connectors/resource',
        conn('connectors resource'),
        { query: { id, rid } },
      ),
    connectorsNormalize: (id, rid) =>
      requestJSON<ConnectorDocView>(
        core,
        'POST',
        '/api/connectors/normalize',
        conn('connectors normalize'),
        { json: { id, resourceId: rid } },
      ),
    connectorsOAuthStart: (id) =>
      requestJSON<ConnectorOAuthStart>(
        core,
        'POST',
        '/api/connectors/oauth/start',
        conn('connectors oauth start'),
        { json: { id } },
      ),
    connectorsFolders: (id) =>
      connectorList(core, '/api/connectors/folders', 'connectors folders', { query: { id } }),
  };
}

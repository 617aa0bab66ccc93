import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { ConnectorsError, type ConnectorResourceView, type ConnectorSummary } from '../api';
import { FakeBridgeClient } from '../fakeBridge';
import type { FakeBridgeOptions } from '../fakeBridge';
import { isWebUrl } from '../kit';
import { ConnectorsView } from './ConnectorsView';
import { connectorFamily, connectorGlyph } from './families';

describe('families and glyphs', () => {
  it.each([
    [{ kind: 'native', type: 'jira' }, 'jira', 'J'],
    [{ kind: 'native', type: 'teams' }, 'teams', 'T'],
    [{ kind: 'native', type: 'onedrive' }, 'onedrive', 'O'],
    [{ kind: 'mcp', type: 'mcp-stdio' }, 'mcp', 'M'],
    [{ kind: 'mcp', type: 'mcp-http' }, 'mcp', 'M'],
    [{ kind: 'a2a' }, 'a2a', 'A'],
    [{ kind: 'native', type: 'custom' }, 'other', 'C'],
    [{ kind: 'native', type: '  ', name: 'ümlaut' }, 'other', 'Ü'],
    [{ kind: 'native', type: 'constructor' }, 'other', 'C'],
    [{ kind: 'native' }, 'other', '?'],
  ] as const)('%j is %s, glyph %s', (c, family, glyph) => {
    expect(connectorFamily(c)).toBe(family);
    expect(connectorGlyph(c)).toBe(glyph);
  });

  it.each([
    ['https://tickets.example.com/browse/ZDEMO-1', true],
    ['http://127.0.0.1:7878/x', true],
    ['javascript:alert(1)', false],
    ['JAVASCRIPT:alert(1)', false],
    ['data:text/html,<b>x</b>', false],
    ['file:///etc/passwd', false],
    ['/browse/ZDEMO-1', false],
    ['//evil.example.com', false],
    ['', false],
  ])('%s may be opened: %s', (url, ok) => {
    expect(isWebUrl(url)).toBe(ok);
  });
});

function renderView(opts: FakeBridgeOptions = {}, client = new FakeBridgeClient(opts)) {
  const onOpenSettings = vi.fn();
  const user = userEvent.setup();
  render(<ConnectorsView client={client} onOpenSettings={onOpenSettings} />);
  return { client, onOpenSettings, user };
}

const connector = (name: RegExp) =>
  within(screen.getByRole('list', { name: 'Connectors list' })).getByRole('button', { name });

describe('ConnectorsView', () => {
  it('selects the first connector, browses a resource and normalises it', async () => {
    const { user } = renderView();
    const resources = await screen.findByRole('list', { name: 'Resources' });
    expect(connector(/Client Jira/)).toHaveAttribute('aria-pressed', 'true');
    expect(connector(/Client Jira/)).toHaveTextContent('JClient Jirajiraready');
    await user.click(within(resources).getByRole('button', { name: /Fix login flow/ }));
    expect(await screen.findByRole('heading', { name: 'Fix login flow' })).toBeVisible();
    const link = screen.getByRole('link', { name: 'https://tickets.example.com/browse/ZDEMO-1' });
    expect(link).toHaveAttribute('target', '_blank');
    expect(link).toHaveAttribute('rel', 'noopener noreferrer');
    await user.click(screen.getByRole('button', { name: 'Normalize' }));
    const doc = await screen.findByRole('article', { name: 'Normalized — Fix login flow' });
    expect(
      within(doc)
        .getAllByRole('heading', { level: 4 })
        .map((h) => h.textContent),
    ).toEqual(['Title', 'Summary', 'Content']);
    expect(within(doc).getByText('In Progress · Bug')).toBeVisible();
  });

  it('a failed second normalize keeps the first document and shows the error', async () => {
    const { user, client } = renderView();
    await user.click(await screen.findByRole('button', { name: /Add export report/ }));
    await user.click(await screen.findByRole('button', { name: 'Normalize' }));
    await screen.findByRole('article', { name: 'Normalized — Add export report' });
    vi.spyOn(client, 'connectorsNormalize').mockRejectedValue(
      new ConnectorsError('normalizer offline', 503),
    );
    await user.click(screen.getByRole('button', { name: 'Normalize' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('normalizer offline');
    expect(screen.getByRole('article', { name: 'Normalized — Add export report' })).toBeVisible();
  });

  it('refuses to link a resource address that is not http or https; shows only what a resource has', async () => {
    const client = new FakeBridgeClient();
    const bare: ConnectorResourceView = { id: 'r1', kind: 'ticket', title: 'Bare' };
    const risky: ConnectorResourceView = {
      id: 'r2',
      kind: 'ticket',
      title: 'Risky',
      url: 'javascript:alert(1)',
    };
    vi.spyOn(client, 'connectorsResources').mockResolvedValue([bare, risky]);
    vi.spyOn(client, 'connectorsResource').mockImplementation(async (_, rid) =>
      rid === 'r1' ? bare : risky,
    );
    const { user } = renderView({}, client);
    await user.click(await screen.findByRole('button', { name: /Risky/ }));
    await screen.findByRole('heading', { name: 'Risky' });
    expect(screen.queryByRole('link')).toBeNull();
    expect(screen.getByText(/not an http or https address/)).toBeVisible();
    await user.click(screen.getByRole('button', { name: /Bare/ }));
    const open = await screen.findByRole('article', { name: 'Bare' });
    expect(
      within(open)
        .getAllByRole('heading')
        .map((h) => h.textContent),
    ).toEqual(['Bare']);
    expect(open.querySelector('pre, a')).toBeNull();
    expect(within(open).getByRole('button', { name: 'Normalize' })).toBeVisible();
  });

  it('selecting another connector clears the open resource at once and ignores late answers', async () => {
    const client = new FakeBridgeClient();
    const { user } = renderView({}, client);
    await user.click(await screen.findByRole('button', { name: /Fix login flow/ }));
    await screen.findByRole('heading', { name: 'Fix login flow' });
    let release: (v: ConnectorResourceView[]) => void = () => {};
    const real = client.connectorsResources.bind(client);
    vi.spyOn(client, 'connectorsResources').mockImplementation((id) =>
      id === 'conn-a2a' ? new Promise((r) => (release = r)) : real(id),
    );
    await user.click(connector(/Remote A2A Agent/));
    expect(screen.queryByRole('heading', { name: 'Fix login flow' })).toBeNull();
    await user.click(connector(/Custom MCP/));
    expect(await screen.findByRole('button', { name: /Greet someone by name/ })).toBeVisible();
    // The slow answer for the connector left behind never replaces the current list.
    await act(async () => release([{ id: 'late', kind: 'x', title: 'Late answer' }]));
    expect(screen.queryByText('Late answer')).toBeNull();
    await user.click(connector(/Shared Specs/));
    expect(await screen.findByText('No resources.')).toBeVisible();
  });

  it.each([
    [{ reason: 'token expired' }, 'token expired'],
    [{}, 'not connected'],
  ])('a connector that is not ready shows %j as %s', async (extra, text) => {
    const list: ConnectorSummary[] = [
      { id: 'c', kind: 'native', enabled: true, ready: false, ...extra },
    ];
    renderView({ connectors: { list } });
    const row = await screen.findByRole('button', { name: /^c/ });
    expect(row).toHaveTextContent(`?cnative${text}`);
  });

  it('with no connector offers the way into the settings; a failed list stands alone', async () => {
    const { user, onOpenSettings } = renderView({ connectors: { list: [] } });
    await screen.findByText('No connectors configured.');
    await user.click(screen.getByRole('button', { name: 'Add one in Settings →' }));
    await user.click(screen.getByRole('button', { name: 'Settings →' }));
    expect(onOpenSettings).toHaveBeenCalledTimes(2);
  });

  it('a failed list shows the error and no empty banner', async () => {
    renderView({ connectors: { error: new ConnectorsError('connectors: 502', 502) } });
    expect(await screen.findByRole('alert')).toHaveTextContent('connectors: 502');
    expect(screen.queryByText('No connectors configured.')).toBeNull();
    expect(screen.queryByRole('list', { name: 'Connectors list' })).toBeNull();
  });

  it('reads a list sent with malformed rows as the rows it can use', async () => {
    const client = new FakeBridgeClient();
    vi.spyOn(client, 'connectorsList').mockResolvedValue([
      null,
      { name: 'no id' },
      { id: 'ok', kind: 'mcp', ready: true },
    ] as unknown as ConnectorSummary[]);
    vi.spyOn(client, 'connectorsResources').mockResolvedValue(null as unknown as []);
    renderView({}, client);
    expect(await screen.findByText('No resources.')).toBeVisible();
    expect(
      within(screen.getByRole('list', { name: 'Connectors list' })).getAllByRole('button'),
    ).toHaveLength(1);
  });
});

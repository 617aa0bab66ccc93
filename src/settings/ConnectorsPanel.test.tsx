import { screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ConnectorsError, type ConnectorConfig, type ConnectorOAuthStart } from '../api';
import { FakeBridgeClient } from '../fakeBridge';
import { bar, loaded, setup, showcase } from './testUtils';

const PROVIDERS = [{ id: 'p', baseUrl: 'http://127.0.0.1:1/v1', model: 'm' }];
const withRows = (connectors: ConnectorConfig[]) => ({
  settings: { providers: PROVIDERS, connectors },
});
const card = (title: string) => screen.getByRole('group', { name: title }) as HTMLFieldSetElement;
const labels = (el: HTMLElement) =>
  within(el)
    .getAllByText((_, node) => node?.tagName === 'SPAN' && node.parentElement?.tagName === 'LABEL')
    .map((n) => n.textContent);

afterEach(() => vi.restoreAllMocks());

describe('connector settings', () => {
  it('adds a row of the chosen type, empty notice until then', async () => {
    const { user } = setup(withRows([]), { section: 'connectors' });
    await loaded();
    expect(
      screen.getByText('No connectors configured yet. Pick a type above and Add.'),
    ).toBeVisible();
    await user.selectOptions(screen.getByRole('combobox', { name: 'Type' }), 'A2A — Agent2Agent');
    await user.click(screen.getByRole('button', { name: '+ Add connector' }));
    const row = card('A2A — Agent2Agent');
    expect(within(row).getByRole('combobox', { name: 'Authentication method' })).toHaveValue(
      'bearer',
    );
    expect(bar()).toHaveTextContent('Unsaved changes');
    expect(screen.queryByText(/No connectors configured yet/)).toBeNull();
  });

  it.each([
    ['jira', 'native', ['Name', 'Type', 'Base URL', 'Token / API key', 'Enabled']],
    ['custom', 'native', ['Name', 'Type', 'Base URL', 'Token / API key', 'Enabled']],
    ['mcp-http', 'mcp', ['Name', 'Type', 'Base URL', 'Token / API key', 'Enabled']],
    [
      'mcp-stdio',
      'mcp',
      [
        'Name',
        'Type',
        'Command',
        'Args (one per line)',
        'Env (KEY=VALUE per line)',
        'Token / API key',
        'Enabled',
      ],
    ],
    ['gdrive', 'native', ['Name', 'Type', 'OAuth client ID', 'Enabled']],
    [
      'a2a',
      'a2a',
      [
        'Name',
        'Type',
        'Base URL',
        'Description',
        'Host override',
        'Authentication method',
        'Push notification URL',
        'Token / API key',
        'Enabled',
      ],
    ],
  ] as const)('a %s row shows its own fields in order', async (type, kind, fields) => {
    setup(withRows([{ id: 'c1', name: 'Row', kind, type }]), { section: 'connectors' });
    await loaded();
    expect(labels(card('Row'))).toEqual(fields);
  });

  it('names the auth key field after the A2A method; a row without type reads Custom REST', async () => {
    const { user } = setup(
      withRows([
        { id: 'a', name: 'Agent', kind: 'a2a', type: 'a2a' },
        { id: 'b', kind: 'native' },
      ]),
      { section: 'connectors' },
    );
    await loaded();
    const agent = card('Agent');
    await user.selectOptions(
      within(agent).getByRole('combobox', { name: 'Authentication method' }),
      'api-key',
    );
    expect(within(agent).getByRole('textbox', { name: 'Header name' })).toHaveAttribute(
      'placeholder',
      'x-api-key',
    );
    await user.selectOptions(
      within(agent).getByRole('combobox', { name: 'Authentication method' }),
      'query-param',
    );
    expect(within(agent).getByRole('textbox', { name: 'Query parameter name' })).toBeVisible();
    const untyped = card('b');
    expect(within(untyped).getByRole('combobox', { name: 'Type' })).toHaveDisplayValue(
      'Custom REST',
    );
  });

  it('keeps args and env text as typed, stores their parse, saves and shows the stored form', async () => {
    const { user, client } = setup(
      withRows([{ id: 'm', name: 'Tools', kind: 'mcp', type: 'mcp-stdio' }]),
      {
        section: 'connectors',
      },
    );
    await loaded();
    const row = card('Tools');
    const args = within(row).getByRole('textbox', { name: 'Args (one per line)' });
    const env = within(row).getByRole('textbox', { name: 'Env (KEY=VALUE per line)' });
    await user.type(within(row).getByRole('textbox', { name: 'Command' }), 'npx');
    await user.click(args);
    await user.paste('  -y\n\nserver --flag  \n');
    await user.click(env);
    await user.paste('A=1\n=x\njunk\nA=2\nURL=a=b');
    expect(args).toHaveValue('  -y\n\nserver --flag  \n');
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    await screen.findByText('All changes saved');
    expect(client.savedSettings.connectors![0]).toMatchObject({
      command: 'npx',
      args: ['-y', 'server --flag'],
      env: { A: '2', URL: 'a=b' },
    });
    // A save replaces the row: the areas show its stored form.
    expect(args).toHaveValue('-y\nserver --flag');
    expect(env).toHaveValue('A=2\nURL=a=b');
  });

  it('masks a stored token, keeps it on save, and asks to re-type it when the host moves', async () => {
    const { user, client } = setup(showcase(), { section: 'connectors' });
    await loaded();
    const jira = card('Client Jira');
    const token = within(jira).getByLabelText(/^Token \/ API key/);
    expect(token).toHaveAttribute('type', 'password');
    expect((token as HTMLInputElement).value).toMatch(/•/);
    expect((token as HTMLInputElement).value).not.toContain('token-0001'.slice(0, 6));
    expect(within(jira).getByText(/\(saved — re-type to replace\)/)).toBeVisible();

    await user.type(within(jira).getByRole('textbox', { name: 'Name' }), ' 2');
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    await screen.findByText('All changes saved');
    expect(client.savedSettings.connectors![0]!.token).toBe('demo-tracker-token-0001');

    const base = within(jira).getByRole('textbox', { name: 'Base URL' });
    await user.clear(base);
    await user.paste('https://evil.example.net');
    expect(token).toHaveValue('');
    expect(within(jira).getByText(/\(re-type for the new address\)/)).toBeVisible();
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    await screen.findByText('All changes saved');
    expect(client.savedSettings.connectors![0]!.token).toBe('');
  });

  it('deletes a row as a draft; Discard brings it back', async () => {
    const { user } = setup(showcase(), { section: 'connectors' });
    await loaded();
    await user.click(screen.getByRole('button', { name: 'Delete Custom MCP' }));
    expect(screen.queryByRole('group', { name: 'Custom MCP' })).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Discard' }));
    expect(card('Custom MCP')).toBeVisible();
  });
});

describe('drive sign-in and folders', () => {
  function driveSetup(oauth?: (id: string) => Promise<ConnectorOAuthStart>) {
    const client = new FakeBridgeClient(showcase());
    if (oauth) vi.spyOn(client, 'connectorsOAuthStart').mockImplementation(oauth);
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const utils = setup({}, { section: 'connectors' }, client);
    return { ...utils, open };
  }

  it('opens the sign-in page apart from this page and lists folders to choose from', async () => {
    const { user, open, client } = driveSetup();
    await loaded();
    const drive = card('Shared Specs');
    await user.click(within(drive).getByRole('button', { name: 'Connect (sign in)' }));
    await waitFor(() => expect(open).toHaveBeenCalledTimes(1));
    expect(open).toHaveBeenCalledWith(
      'https://accounts.google.com/o/oauth2/v2/auth?client_id=demo',
      '_blank',
      'noopener,noreferrer',
    );
    await user.click(within(drive).getByRole('button', { name: 'Pick folder' }));
    const folder = await within(drive).findByRole('combobox', { name: 'Folder' });
    expect(
      within(folder)
        .getAllByRole('option')
        .map((o) => o.textContent),
    ).toEqual(['— select a folder —', 'Architecture', 'Finance']);
    await user.selectOptions(folder, 'Finance');
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    await screen.findByText('All changes saved');
    expect(client.savedSettings.connectors![3]!.params).toEqual({ folderId: 'FOLDER-B' });
  });

  it.each([
    [
      'an address that is not http(s)',
      async () => ({ authUrl: 'javascript:alert(1)', state: 's' }),
      /not an http or https address/,
    ],
    [
      'a relative address',
      async () => ({ authUrl: '/oauth/x', state: 's' }),
      /not an http or https address/,
    ],
    [
      'a bridge error',
      async () => Promise.reject(new ConnectorsError('no client id configured', 400)),
      /^no client id configured$/,
    ],
    [
      'a failure without a message',
      async () => Promise.reject(new ConnectorsError('', 500)),
      /^Connect failed$/,
    ],
  ])('refuses %s with a message and opens nothing', async (_, oauth, message) => {
    const { user, open } = driveSetup(oauth);
    await loaded();
    const drive = card('Shared Specs');
    await user.click(within(drive).getByRole('button', { name: 'Connect (sign in)' }));
    expect((await within(drive).findByRole('alert')).textContent).toMatch(message);
    expect(open).not.toHaveBeenCalled();
    expect(within(drive).getByRole('button', { name: 'Connect (sign in)' })).toBeEnabled();
  });

  it('opens nothing and says nothing when the answer has no address; a failed listing is an empty choice', async () => {
    const { user, open, client } = driveSetup(async () => ({ authUrl: '', state: 's' }));
    vi.spyOn(client, 'connectorsFolders').mockRejectedValue(new Error('boom'));
    await loaded();
    const drive = card('Shared Specs');
    await user.click(within(drive).getByRole('button', { name: 'Connect (sign in)' }));
    await user.click(within(drive).getByRole('button', { name: 'Pick folder' }));
    const folder = await within(drive).findByRole('combobox', { name: 'Folder' });
    expect(within(folder).getAllByRole('option')).toHaveLength(1);
    expect(within(drive).queryByRole('alert')).toBeNull();
    expect(open).not.toHaveBeenCalled();
  });
});

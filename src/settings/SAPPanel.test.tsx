import { screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { TransportError } from '../api';
import type { SAPSystem, SystemSummary } from '../api';
import { FakeBridgeClient } from '../fakeBridge';
import { SAP_CONNECT_TRANSPORT_GUIDANCE } from './sapRules';
import { loaded, setup, showcase } from './testUtils';

const connectBtn = () => screen.getByRole('button', { name: /^(Connect|Connecting…|Connected)$/ });
const field = (name: string | RegExp) => screen.getByLabelText(name) as HTMLInputElement;
const connectError = () =>
  waitFor(() => {
    const el = document.querySelector<HTMLElement>('.settings__connect-error');
    if (!el) throw new Error('no connect error yet');
    return el;
  });

async function openSAP(opts = showcase(), client?: FakeBridgeClient) {
  const s = setup(opts, { section: 'sap' }, client);
  await loaded();
  return s;
}

describe('SAP connect flow', () => {
  it('connects a single sign-on system: saves it active, then tells the root', async () => {
    const { user, client, onSaved, onConnected } = await openSAP();
    await user.click(screen.getByRole('button', { name: 'select QA for connection' }));
    expect(screen.getByRole('group', { name: 'QA' })).toBeInTheDocument();
    expect(screen.getByRole('combobox', { name: 'Authentication' })).toHaveValue('spnego');
    expect(screen.queryByLabelText(/^Password/)).toBeNull();
    await user.click(connectBtn());
    await waitFor(() => expect(connectBtn()).toHaveTextContent('Connected'));
    expect(connectBtn()).toBeDisabled();
    expect(screen.getByText('Connected', { selector: '.settings__chip' })).toBeInTheDocument();
    expect(client.savedSettings.sap?.activeId).toBe('sys-qa');
    expect(client.lastConnectOptions).toBeUndefined();
    expect(onSaved).toHaveBeenCalledTimes(1);
    expect(onConnected).toHaveBeenCalledTimes(1);
    // An edit returns the form to "Ready to connect".
    await user.type(field('Language'), 'X');
    expect(screen.getByText('Ready to connect')).toBeInTheDocument();
  });

  it('password sign-on needs a password; a bridge failure keeps the row saved and offers the log', async () => {
    const { user, client, onSaved } = await openSAP(showcase({ connectError: 'logon rejected' }));
    expect(await screen.findByRole('group', { name: 'DEV' })).toBeInTheDocument();
    expect(connectBtn()).toBeDisabled();
    await user.type(field(/^Password/), 'pw-secret');
    expect(connectBtn()).toBeEnabled();
    await user.click(connectBtn());
    const alert = await connectError();
    expect(alert).toHaveTextContent('logon rejected');
    expect(within(alert).getByRole('button', { name: 'Download login log' })).toBeInTheDocument();
    expect(onSaved).not.toHaveBeenCalled();
    expect(client.savedSettings.sap?.systems?.find((r) => r.id === 'sys-dev')?.password).toBe(
      'pw-secret',
    );
    expect(field(/^Password \(saved — re-type to replace\)/).value).toContain('•');
  });

  it.each([
    [
      { ok: false, error: 'logon loop', diagClass: 'wrong-pin', iterations: 3 },
      'logon loop',
      /self-healed 3× before this result \(diagnosis: wrong-pin\)/,
    ],
    [{ ok: false, error: 'logon loop', diagClass: 'wrong-pin', iterations: 1 }, 'logon loop', null],
    [{ ok: false }, 'connect failed', null],
    [{ ok: false, transport: true, error: 'x' }, SAP_CONNECT_TRANSPORT_GUIDANCE, null],
  ])('shows the connect outcome %j', async (res, msg, detail) => {
    const client = new FakeBridgeClient(showcase());
    vi.spyOn(client, 'connectSystem').mockResolvedValue(res);
    const { user } = await openSAP(undefined, client);
    await user.click(screen.getByRole('button', { name: 'select QA for connection' }));
    await user.click(connectBtn());
    const alert = await connectError();
    expect(alert).toHaveTextContent(msg);
    if (detail) expect(alert).toHaveTextContent(detail);
    else expect(alert).not.toHaveTextContent('self-healed');
  });

  it('a save that never reached the bridge gives the transport guidance and connects nothing', async () => {
    const client = new FakeBridgeClient(showcase());
    vi.spyOn(client, 'saveSettings').mockRejectedValue(new TransportError());
    const connect = vi.spyOn(client, 'connectSystem');
    const { user } = await openSAP(undefined, client);
    await user.click(screen.getByRole('button', { name: 'select QA for connection' }));
    await user.click(connectBtn());
    expect(await connectError()).toHaveTextContent(SAP_CONNECT_TRANSPORT_GUIDANCE);
    expect(connect).not.toHaveBeenCalled();
  });

  it('connects the manual draft of an empty list, appending the row as active', async () => {
    const { user, client } = await openSAP({
      ...showcase({ systems: [] }),
      settings: { ...showcase().settings!, sap: { systems: [], activeId: '' } },
    });
    expect(await screen.findByText(/No SAP systems found/)).toBeInTheDocument();
    expect(screen.getByText('Manual SAP system')).toBeInTheDocument();
    expect(screen.getByText(/No systems configured yet/)).toBeInTheDocument();
    await user.type(field('System URL'), '   ');
    await user.type(field('SAP Client'), '100');
    await user.type(field('Username'), 'ME');
    await user.type(field(/^Password/), 'pw');
    await user.click(connectBtn());
    expect(await connectError()).toHaveTextContent(
      'System URL, SAP Client, and Username are required.',
    );
    await user.clear(field('System URL'));
    await user.type(field('System URL'), 'https://sap-new.example.com:44300');
    await user.click(connectBtn());
    await waitFor(() => expect(connectBtn()).toHaveTextContent('Connected'));
    const rows = client.savedSettings.sap!.systems!;
    expect(rows).toHaveLength(1);
    expect(rows[0]).toMatchObject({
      url: 'https://sap-new.example.com:44300',
      user: 'ME',
      client: '100',
      language: 'EN',
    });
    expect(client.savedSettings.sap!.activeId).toBe(rows[0]!.id);
    expect(
      screen.getByRole('button', {
        name: 'select https://sap-new.example.com:44300 for connection',
      }),
    ).toHaveAttribute('aria-pressed', 'true');
  });
});

describe('SAP table', () => {
  it('imports newly discovered systems once and saves them', async () => {
    const extra: SystemSummary = { sid: 'NEW', endpoint: 'sap-new.example.com:05', client: '500' };
    const base = showcase();
    const { client, onSaved } = await openSAP({ ...base, systems: [...base.systems!, extra] });
    await waitFor(() => expect(onSaved).toHaveBeenCalledTimes(1));
    const row = client.savedSettings.sap!.systems!.at(-1)!;
    expect(row).toMatchObject({
      name: 'NEW',
      url: 'https://sap-new.example.com:44305',
      client: '500',
    });
    expect(client.savedSettings.sap!.systems).toHaveLength(6);
    expect(
      await screen.findByRole('button', { name: 'select NEW for connection' }),
    ).toBeInTheDocument();
    expect(screen.getByText('No pending changes')).toBeInTheDocument();
  });

  it('pages 23 rows, filters, and deletes as pending edits', async () => {
    const systems: SAPSystem[] = Array.from({ length: 23 }, (_, i) => ({
      id: `r${i + 1}`,
      name: `SYS${i + 1}`,
      url: `https://h${i + 1}.example.com:44300`,
      client: i === 6 ? '777' : '100',
      user: 'U',
      active: i !== 1,
    }));
    const { user } = await openSAP({
      ...showcase({ systems: [] }),
      settings: { ...showcase().settings!, sap: { systems, activeId: 'r1' } },
    });
    const pager = screen.getByRole('navigation', { name: 'SAP systems pages' });
    expect(pager).toHaveTextContent('Showing 1–10 of 23 systems');
    expect(within(pager).getByRole('button', { name: '‹ Prev' })).toBeDisabled();
    await user.click(within(pager).getByRole('button', { name: 'Next ›' }));
    await user.click(within(pager).getByRole('button', { name: 'Next ›' }));
    expect(pager).toHaveTextContent('Showing 21–23 of 23 systems');
    expect(pager).toHaveTextContent('Page 3 of 3');

    await user.type(screen.getByRole('searchbox', { name: 'search SAP systems' }), '777');
    expect(screen.queryByRole('navigation', { name: 'SAP systems pages' })).toBeNull();
    expect(
      screen
        .getAllByRole('button', { name: /^select .* for connection$/ })
        .map((b) => b.textContent),
    ).toEqual(['SYS7']);
    await user.clear(screen.getByRole('searchbox', { name: 'search SAP systems' }));
    await user.click(screen.getByRole('checkbox', { name: 'Show only active' }));
    expect(screen.getByRole('navigation', { name: 'SAP systems pages' })).toHaveTextContent(
      'of 22 systems',
    );
    await user.click(screen.getByRole('checkbox', { name: 'Show only active' }));

    // On the last page, delete until ten rows remain: one page and no pager.
    await user.click(
      within(screen.getByRole('navigation', { name: 'SAP systems pages' })).getByRole('button', {
        name: 'Next ›',
      }),
    );
    for (let left = 23; left > 10; left--) {
      const del = screen.getAllByRole('button', { name: /^delete SYS/ });
      await user.click(del[del.length - 1]!);
    }
    expect(screen.queryByRole('navigation', { name: 'SAP systems pages' })).toBeNull();
    expect(screen.getAllByRole('button', { name: /^delete SYS/ })).toHaveLength(10);
    expect(screen.getByText('Unsaved changes')).toBeInTheDocument();
  });

  it('deleting the selected active row selects the first remaining; the last returns to a manual draft', async () => {
    const { user } = await openSAP();
    await user.click(screen.getByRole('button', { name: 'delete DEV' }));
    expect(screen.getByRole('group', { name: 'QA' })).toBeInTheDocument();
    // Focus stays in the table, on the row that took the deleted one's place.
    await waitFor(() => expect(screen.getByRole('button', { name: 'delete QA' })).toHaveFocus());
    for (const n of ['QA', 'PRD', 'DR', 'SBX'])
      await user.click(screen.getByRole('button', { name: `delete ${n}` }));
    await waitFor(() =>
      expect(screen.getByRole('searchbox', { name: 'search SAP systems' })).toHaveFocus(),
    );
    expect(screen.getByText('Manual SAP system')).toBeInTheDocument();
    expect(field('System URL')).toHaveValue('');
    await user.click(screen.getByRole('button', { name: 'Discard' }));
    expect(
      await screen.findByRole('button', { name: 'select DEV for connection' }),
    ).toBeInTheDocument();
  });

  it('switching password to SSO drops the typed password; back leaves it empty', async () => {
    const { user } = await openSAP();
    await user.type(field(/^Password/), 'typed');
    const auth = screen.getByRole('combobox', { name: 'Authentication' });
    await user.selectOptions(auth, 'spnego');
    await user.selectOptions(auth, 'password');
    expect(field(/^Password/)).toHaveValue('');
  });

  it('Save changes stores the sign-on the user switched to', async () => {
    const { user, client } = await openSAP();
    await user.click(screen.getByRole('button', { name: 'select QA for connection' }));
    await user.selectOptions(screen.getByRole('combobox', { name: 'Authentication' }), 'password');
    await user.type(field(/^Password/), 'pw-new');
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    await screen.findByText('All changes saved');
    const qa = client.savedSettings.sap?.systems?.find((r) => r.id === 'sys-qa');
    expect(qa?.authMethod).toBeUndefined();
    expect(qa?.password).toBe('pw-new');
    expect(screen.getByRole('combobox', { name: 'Authentication' })).toHaveValue('password');
  });

  it('applies the language default when the field is left or saved, never while typing', async () => {
    const { user, client } = await openSAP();
    // The form takes the active row once the document is in; a key typed before that is lost.
    await screen.findByRole('group', { name: 'DEV' });
    const lang = field('Language');
    await user.clear(lang);
    await user.type(lang, 'DE');
    expect(lang).toHaveValue('DE');
    await user.clear(lang);
    await user.tab();
    expect(field('Language')).toHaveValue('EN');
    await user.clear(field('Language'));
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    await screen.findByText('All changes saved');
    expect(client.savedSettings.sap?.systems?.find((r) => r.id === 'sys-dev')?.language).toBe('EN');
  });

  it('deleting another row keeps the selected row connected', async () => {
    const { user } = await openSAP();
    await user.click(screen.getByRole('button', { name: 'select QA for connection' }));
    await user.click(connectBtn());
    await waitFor(() => expect(connectBtn()).toHaveTextContent('Connected'));
    await user.click(screen.getByRole('button', { name: 'delete SBX' }));
    expect(connectBtn()).toHaveTextContent('Connected');
    await user.click(screen.getByRole('button', { name: 'delete QA' }));
    expect(screen.queryByText('Connected', { selector: '.settings__chip' })).toBeNull();
  });

  it('a stored password whose row moved host asks to be typed again', async () => {
    const systems: SAPSystem[] = [
      {
        id: 'm1',
        name: 'MSK',
        url: 'https://sap-a.example.com:44300',
        client: '100',
        user: 'U',
        password: '••••••••',
      },
    ];
    const { user } = await openSAP({
      ...showcase(),
      settings: { ...showcase().settings!, sap: { systems, activeId: 'm1' } },
    });
    expect(await screen.findByLabelText(/^Password \(saved — re-type to replace\)/)).toBeTruthy();
    const url = field('System URL');
    await user.clear(url);
    await user.type(url, 'https://sap-b.example.com:44300');
    expect(field(/^Password \(re-type for the new address\)/)).toHaveValue('');
    expect(connectBtn()).toBeDisabled();
  });

  it('a stored row without URL is healed from its endpoint in the form', async () => {
    const systems: SAPSystem[] = [
      { id: 'e1', name: 'EP', endpoint: 'sap-ep.example.com:00', client: '100', user: 'U' },
    ];
    await openSAP({
      ...showcase(),
      settings: { ...showcase().settings!, sap: { systems, activeId: 'e1' } },
    });
    await waitFor(() =>
      expect(field('System URL')).toHaveValue('https://sap-ep.example.com:44300'),
    );
  });
});

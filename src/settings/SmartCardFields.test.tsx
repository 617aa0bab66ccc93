import { act, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { FakeBridgeClient } from '../fakeBridge';
import type { FakeBridgeOptions } from '../fakeBridge';
import { loaded, setup, showcase } from './testUtils';

const connectBtn = () => screen.getByRole('button', { name: /^(Connect|Connecting…|Connected)$/ });
const connectError = () =>
  waitFor(() => {
    const el = document.querySelector<HTMLElement>('.settings__connect-error');
    if (!el) throw new Error('no connect error yet');
    return el;
  });

async function open(opts: FakeBridgeOptions) {
  const client = new FakeBridgeClient(opts);
  const detect = vi.spyOn(client, 'detectPKCS11Module');
  const tokens = vi.spyOn(client, 'listPKCS11Tokens');
  const s = setup({}, { section: 'sap' }, client);
  await loaded();
  return { ...s, detect, tokens };
}

describe('smart-card sign-on', () => {
  it('preflight stops on an invisible label, keeps the PIN; a picked label connects with the PIN once', async () => {
    const { user, client, detect } = await open(showcase());
    await user.click(screen.getByRole('button', { name: 'select DR for connection' }));
    expect(screen.getByRole('combobox', { name: 'Certificate source' })).toHaveValue('pkcs11');
    expect(detect).not.toHaveBeenCalled();
    await user.type(screen.getByLabelText('Smart-card PIN'), '1234');
    await user.click(connectBtn());
    expect(await connectError()).toHaveTextContent(
      'PKCS#11 token label "TOVI HSM TOKEN" is not visible. Use Discover token labels and select one of the visible labels.',
    );
    expect(screen.getByLabelText('Smart-card PIN')).toHaveValue('1234');
    expect(client.lastConnectOptions).toBeUndefined();

    await user.click(screen.getByText('Advanced connection settings'));
    await user.click(screen.getByRole('button', { name: 'ZDEMO Token (SERIAL-EXAMPLE)' }));
    expect(screen.getByLabelText('Token label')).toHaveValue('ZDEMO Token');
    await user.click(connectBtn());
    await waitFor(() => expect(connectBtn()).toHaveTextContent('Connected'));
    expect(client.lastConnectOptions).toEqual({ clientCertPIN: '1234' });
    expect(screen.getByLabelText('Smart-card PIN')).toHaveValue('');
    const saved = client.savedSettings.sap!.systems!.find((r) => r.id === 'sys-dr')!;
    expect(saved.clientCertPKCS11TokenLabel).toBe('ZDEMO Token');
    expect(JSON.stringify(client.savedSettings)).not.toContain('1234');
  });

  it('a label of blanks fails validation and keeps the PIN', async () => {
    const { user, client } = await open(showcase());
    await user.click(screen.getByRole('button', { name: 'select DR for connection' }));
    await user.click(screen.getByText('Advanced connection settings'));
    const label = screen.getByLabelText('Token label');
    await user.clear(label);
    await user.type(label, '  ');
    await user.type(screen.getByLabelText('Smart-card PIN'), '9999');
    await user.click(connectBtn());
    expect(await connectError()).toHaveTextContent(
      'PKCS#11 token label is required for token authentication.',
    );
    expect(screen.getByLabelText('Smart-card PIN')).toHaveValue('9999');
    expect(client.lastConnectOptions).toBeUndefined();
  });

  it('detects the module, fills the single token label and summarises the card', async () => {
    const { user, detect } = await open(showcase());
    await user.click(screen.getByRole('button', { name: 'select PRD for connection' }));
    await user.selectOptions(
      screen.getByRole('combobox', { name: 'Certificate source' }),
      'pkcs11',
    );
    expect(
      await screen.findByText(
        /Smart card detected: opensc @ \/Library\/OpenSC\/lib\/opensc-pkcs11\.so · token: ZDEMO Token/,
      ),
    ).toBeInTheDocument();
    expect(detect).toHaveBeenCalledTimes(1);
    await user.click(screen.getByRole('button', { name: 'Change' }));
    expect(screen.getByLabelText('PKCS#11 module')).toHaveValue(
      '/Library/OpenSC/lib/opensc-pkcs11.so',
    );
    expect(screen.getByLabelText('PKCS#11 module')).toHaveFocus();
    expect(screen.getByText('Found 1 token label. Token label filled.')).toBeInTheDocument();

    // Leaving the PKCS#11 source drops module and label; coming back probes again.
    await user.selectOptions(
      screen.getByRole('combobox', { name: 'Certificate source' }),
      'winstore',
    );
    expect(screen.getByLabelText('Certificate Thumbprint (optional)')).toBeInTheDocument();
    await user.selectOptions(
      screen.getByRole('combobox', { name: 'Certificate source' }),
      'pkcs11',
    );
    await waitFor(() => expect(detect).toHaveBeenCalledTimes(2));
  });

  it('a module found without a detection rule is shown in the fields, not as a summary', async () => {
    const { user, detect } = await open(showcase());
    let answer: () => void = () => {};
    detect.mockImplementation(
      () =>
        new Promise(
          (r) => (answer = () => r({ found: true, module: ' /usr/lib/p11.so ', source: '' })),
        ),
    );
    await user.click(screen.getByRole('button', { name: 'select PRD for connection' }));
    await user.selectOptions(
      screen.getByRole('combobox', { name: 'Certificate source' }),
      'pkcs11',
    );
    const field = screen.getByText('Token labels').closest<HTMLElement>('.settings__field')!;
    const region = within(field).getByRole('status', { hidden: true });
    answer();
    expect(await screen.findByText('Found 1 token label. Token label filled.')).toBeInTheDocument();
    expect(region).toHaveTextContent('Found 1 token label.');
    expect(screen.queryByText(/Smart card detected/)).toBeNull();
    expect(screen.getByLabelText('PKCS#11 module')).toHaveValue('/usr/lib/p11.so');
    expect(screen.getByLabelText('Token label')).toHaveValue('ZDEMO Token');
  });

  it('a detection answer that arrives after the form moved to another row is dropped', async () => {
    const { user, client, detect } = await open(showcase());
    let answer: () => void = () => {};
    detect.mockImplementation(
      () =>
        new Promise(
          (r) =>
            (answer = () =>
              r({ found: true, module: '/Library/OpenSC/lib/opensc-pkcs11.so', source: 'opensc' })),
        ),
    );
    await user.click(screen.getByRole('button', { name: 'select PRD for connection' }));
    await user.selectOptions(
      screen.getByRole('combobox', { name: 'Certificate source' }),
      'pkcs11',
    );
    await user.click(screen.getByRole('button', { name: 'select QA for connection' }));
    await act(async () => answer());
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    await screen.findByText('All changes saved');
    const qa = client.savedSettings.sap!.systems!.find((r) => r.id === 'sys-qa')!;
    expect(qa.clientCertPKCS11Module).toBeUndefined();
    expect(qa.clientCertPKCS11TokenLabel).toBeUndefined();
  });

  it('a Secure Login Client module is never enumerated', async () => {
    const { user, tokens } = await open(
      showcase({
        pkcs11Module: 'C:\\SAP\\SecureLogin\\sbuspkcs11.dll',
        pkcs11ModuleSource: 'sap-slc',
        pkcs11Tokens: [],
      }),
    );
    await user.click(screen.getByRole('button', { name: 'select PRD for connection' }));
    await user.selectOptions(
      screen.getByRole('combobox', { name: 'Certificate source' }),
      'pkcs11',
    );
    expect(
      await screen.findByText(
        /SAP Secure Login Client detected\. Using token label "Secure Login"/,
      ),
    ).toBeInTheDocument();
    await user.click(connectBtn());
    await waitFor(() => expect(connectBtn()).toHaveTextContent('Connected'));
    expect(tokens).not.toHaveBeenCalled();
  });

  it('a module that cannot be found shows the hint and is not probed again', async () => {
    const { user, detect } = await open(showcase({ pkcs11Module: '' }));
    await user.click(screen.getByRole('button', { name: 'select PRD for connection' }));
    await user.selectOptions(
      screen.getByRole('combobox', { name: 'Certificate source' }),
      'pkcs11',
    );
    expect(await screen.findByText(/No PKCS#11 module detected/)).toBeInTheDocument();
    await user.type(screen.getByLabelText('Smart-card PIN'), '1');
    await user.click(screen.getByText('Advanced connection settings'));
    await user.type(screen.getByLabelText('Token label'), 'X');
    expect(detect).toHaveBeenCalledTimes(1);
    expect(connectBtn()).toBeDisabled();
    // Leaving the sign-on kind clears the PIN.
    await user.selectOptions(screen.getByRole('combobox', { name: 'Authentication' }), 'spnego');
    await user.selectOptions(
      screen.getByRole('combobox', { name: 'Authentication' }),
      'clientcert',
    );
    expect(screen.getByLabelText('Smart-card PIN')).toHaveValue('');
  });
});

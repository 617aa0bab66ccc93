import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { TransportError } from '../api';
import { FakeBridgeClient } from '../fakeBridge';
import { ToastProvider } from '../kit';
import type { UseUpdaterResult } from '../useUpdater';
import { SettingsView } from './SettingsView';
import { bar, loaded, nav, setup } from './testUtils';

describe('settings frame', () => {
  it('tracks edits against the confirmed document, saves and discards', async () => {
    const { user, client, onSaved } = setup();
    await loaded();
    expect(bar()).toHaveTextContent('No pending changes');
    expect(screen.queryByRole('button', { name: 'Discard' })).toBeNull();
    // Pressable, but the bar's call to action only with something to save.
    const saveButton = screen.getByRole('button', { name: 'Save changes' });
    expect(saveButton).toBeEnabled();
    expect(saveButton).not.toHaveClass('btn--primary');

    await user.click(nav(/Appearance/));
    const theme = screen.getByRole('combobox', { name: 'Theme' });
    expect(theme).toHaveValue('paper-ink');
    await user.selectOptions(theme, 'carbon');
    expect(bar()).toHaveTextContent('Unsaved changes');
    expect(saveButton).toHaveClass('btn--primary');
    expect(document.documentElement.dataset.theme).not.toBe('carbon');

    // The baseline has no ui.theme: the key, once present, stays a difference.
    await user.selectOptions(theme, 'paper-ink');
    expect(bar()).toHaveTextContent('Unsaved changes');

    await user.selectOptions(theme, 'carbon');
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    await screen.findByText('All changes saved');
    expect(onSaved).toHaveBeenCalledTimes(1);
    expect(onSaved.mock.calls[0]![0].ui?.theme).toBe('carbon');
    expect(client.savedSettings.ui?.theme).toBe('carbon');
    expect(screen.queryByRole('button', { name: 'Discard' })).toBeNull();

    await user.selectOptions(theme, 'horizon');
    expect(bar()).toHaveTextContent('Unsaved changes');
    await user.click(screen.getByRole('button', { name: 'Discard' }));
    expect(bar()).toHaveTextContent('No pending changes');
    expect(theme).toHaveValue('carbon');
  });

  it.each([
    [undefined, 'paper-ink'],
    ['telemetry', 'telemetry'],
    ['no-such-theme', 'paper-ink'],
  ])('the theme choice shows %s as %s', async (theme, shown) => {
    setup(
      { settings: { providers: [{ id: 'p', baseUrl: 'x', model: 'm' }], ui: { theme } } },
      { section: 'appearance' },
    );
    await loaded();
    expect(screen.getByRole('combobox', { name: 'Theme' })).toHaveValue(shown);
  });

  it('announces the save outcome through a status region that is there before it', async () => {
    const { user } = setup();
    await loaded();
    const savebar = document.querySelector<HTMLElement>('.settings__savebar')!;
    const status = within(savebar).getByRole('status');
    expect(status).toHaveTextContent('');
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    await waitFor(() => expect(status).toHaveTextContent('All changes saved'));
    expect(within(savebar).getByRole('status')).toBe(status);
  });

  it('saves an unchanged document, sends one request for two quick clicks', async () => {
    const client = new FakeBridgeClient();
    const spy = vi.spyOn(client, 'saveSettings');
    const { user } = setup({}, {}, client);
    await loaded();
    const btn = screen.getByRole('button', { name: 'Save changes' });
    await act(async () => {
      btn.click();
      btn.click();
    });
    await screen.findByText('All changes saved');
    expect(spy).toHaveBeenCalledTimes(1);
    await user.click(btn);
    await waitFor(() => expect(spy).toHaveBeenCalledTimes(2));
  });

  it('edits made while a save runs survive it as unsaved changes', async () => {
    const client = new FakeBridgeClient();
    const real = client.saveSettings.bind(client);
    let release: () => void = () => {};
    vi.spyOn(client, 'saveSettings').mockImplementation(
      (d) => new Promise((r) => (release = () => r(real(d)))),
    );
    const { user, onSaved } = setup({}, { section: 'developer' }, client);
    await loaded();
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    expect(screen.getByRole('button', { name: 'Saving…' })).toBeDisabled();
    await user.click(screen.getByRole('checkbox', { name: 'Developer Mode' }));
    expect(screen.queryByRole('button', { name: 'Discard' })).toBeNull();
    await act(async () => release());
    await waitFor(() => expect(onSaved).toHaveBeenCalled());
    expect(screen.getByRole('checkbox', { name: 'Developer Mode' })).toBeChecked();
    expect(bar()).toHaveTextContent('Unsaved changes');
    expect(onSaved.mock.lastCall![0].ui?.developerMode).toBeUndefined();
  });

  it.each([
    [new Error('save settings: 500'), 'save failed: save settings: 500'],
    [new TransportError(), `save failed: ${new TransportError().message}`],
  ])('a failed save keeps the edits and says why (%s)', async (err, text) => {
    const client = new FakeBridgeClient();
    vi.spyOn(client, 'saveSettings').mockRejectedValue(err);
    const { user, onSaved } = setup({}, {}, client);
    await loaded();
    await user.click(nav(/Developer/));
    await user.click(screen.getByRole('checkbox', { name: 'Developer Mode' }));
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(onSaved).not.toHaveBeenCalled();
    expect(screen.getByRole('checkbox', { name: 'Developer Mode' })).toBeChecked();
    expect(screen.getByRole('button', { name: 'Discard' })).toBeInTheDocument();
  });

  it('shows only the no-provider text for a document without providers', async () => {
    setup({ settings: { providers: [] } });
    expect(await screen.findByText('No LLM provider configured.')).toBeInTheDocument();
    expect(screen.queryByRole('navigation')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Save changes' })).toBeNull();
  });

  it('lists the Updates section only with an updater handle', async () => {
    const fake = {
      status: { kind: 'idle' },
      enabled: true,
      tokenSet: false,
    } as unknown as UseUpdaterResult;
    const a = setup();
    await loaded();
    const count = () => within(screen.getByRole('navigation')).getAllByRole('button').length;
    expect(count()).toBe(8);
    a.unmount();
    setup({}, { updater: fake, section: 'updates' });
    await loaded();
    expect(count()).toBe(9);
    expect(screen.getByRole('heading', { name: 'Updates' })).toBeVisible();
  });

  it('keeps panels mounted while hidden, and follows a controlled section', async () => {
    const setSection = vi.fn();
    const { user, rerender, client } = setup({}, { section: 'websearch', setSection });
    await loaded();
    await user.type(screen.getByRole('textbox', { name: 'Base URL' }), 'http://127.0.0.1:9');
    await user.click(nav(/AI Providers/));
    expect(setSection).toHaveBeenCalledWith('providers');
    rerender(
      <ToastProvider>
        <SettingsView
          client={client}
          onSaved={() => {}}
          section="providers"
          setSection={setSection}
        />
      </ToastProvider>,
    );
    expect(screen.getByRole('heading', { name: 'Web search', hidden: true })).not.toBeVisible();
    expect(nav(/AI Providers/)).toHaveAttribute('aria-current', 'page');
    rerender(
      <ToastProvider>
        <SettingsView
          client={client}
          onSaved={() => {}}
          section="websearch"
          setSection={setSection}
        />
      </ToastProvider>,
    );
    expect(screen.getByRole('textbox', { name: 'Base URL' })).toHaveValue('http://127.0.0.1:9');
  });
});

describe('provider section', () => {
  it('adds a row from a preset, discovers its models and saves them', async () => {
    const { user, client, onSaved } = setup();
    await loaded();
    await user.click(screen.getByRole('button', { name: '+ Add provider' }));
    await user.selectOptions(screen.getByRole('combobox', { name: 'Provider type' }), 'anthropic');
    expect(screen.getByRole('textbox', { name: 'Name' })).toHaveValue('Anthropic');
    expect(screen.getByRole('textbox', { name: 'Base URL' })).toHaveValue(
      'https://api.anthropic.com',
    );
    expect(screen.getByRole('textbox', { name: 'Model' })).toHaveValue('claude-sonnet-4-6@default');
    expect(screen.getByRole('button', { name: 'Delete' })).toBeEnabled();

    await user.click(screen.getByRole('button', { name: 'Discover models' }));
    expect(await screen.findByText('Connected — found 2 models.')).toBeInTheDocument();
    const model = screen.getByRole('combobox', { name: 'Model' });
    expect(model).toHaveValue('demo-model-a');

    await user.selectOptions(model, '__custom__');
    await user.type(screen.getByRole('textbox', { name: 'custom model id' }), 'my-model');
    expect(model).toHaveValue('__custom__');

    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    await screen.findByText('All changes saved');
    const saved = onSaved.mock.calls[0]![0];
    const row = saved.providers!.find((p) => p.name === 'Anthropic')!;
    expect(row).toMatchObject({ models: ['demo-model-a', 'demo-model-b'], model: 'my-model' });
    expect(saved.activeProviderId).toBe(row.id);
    expect(client.savedSettings.providers).toHaveLength(2);

    // Discovery after a save leaves the status line alone; Discard is offered beside it.
    await user.click(screen.getByRole('button', { name: 'Discover models' }));
    await screen.findAllByText('Connected — found 2 models.');
    await waitFor(() =>
      expect(screen.getByRole('button', { name: 'Discard' })).toBeInTheDocument(),
    );
    expect(bar()).toHaveTextContent('All changes saved');
  });

  it('shows a failed discovery without touching the document', async () => {
    const { user } = setup();
    await loaded();
    await user.clear(screen.getByRole('textbox', { name: 'Base URL' }));
    const panel = document.querySelector<HTMLElement>('[data-section="providers"]')!;
    const region = within(panel).getByRole('status');
    await user.click(screen.getByRole('button', { name: 'Discover models' }));
    expect(await screen.findByText('base URL is required')).toBeInTheDocument();
    expect(region).toHaveTextContent('base URL is required');
    expect(screen.getByRole('combobox', { name: 'Model' })).toHaveValue('gpt-4o-mini');
  });

  it('a stored key moved to another host must be typed again', async () => {
    const { user, client } = setup();
    await loaded();
    const key = screen.getByLabelText(/API key \(saved — re-type to replace\)/) as HTMLInputElement;
    expect(key.value).toContain('•');
    const url = screen.getByRole('textbox', { name: 'Base URL' });
    await user.clear(url);
    await user.type(url, 'https://other.example.net/v1');
    expect(screen.getByLabelText(/API key \(re-type for the new address\)/)).toHaveValue('');
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    await screen.findByText('All changes saved');
    expect(client.savedSettings.providers![0]!.apiKey).toBe('');
  });
});

describe('chat and web-search sections', () => {
  it('threshold: a number is stored, an emptied field removes it', async () => {
    const { user, onSaved } = setup(
      { settings: { providers: [{ id: 'p', baseUrl: 'x', model: 'm' }] } },
      { section: 'chat' },
    );
    await loaded();
    expect(screen.getByRole('checkbox', { name: 'Auto-select skills & agents' })).toBeChecked();
    expect(screen.getByRole('checkbox', { name: /Invite before attaching/ })).toBeChecked();
    const field = screen.getByRole('spinbutton', { name: /confidence threshold \(60%\)/ });
    fireEvent.change(field, { target: { value: '0.55' } });
    expect(screen.getByRole('spinbutton', { name: /\(55%\)/ })).toHaveValue(0.55);
    fireEvent.change(field, { target: { value: '' } });
    // The default shows once the field is left, never while it is being typed into.
    expect(screen.getByRole('spinbutton', { name: /\(60%\)/ })).toHaveValue(null);
    fireEvent.blur(field);
    expect(screen.getByRole('spinbutton', { name: /\(60%\)/ })).toHaveValue(0.6);
    await user.clear(field);
    await user.type(field, '0.3');
    expect(screen.getByRole('spinbutton', { name: /\(30%\)/ })).toHaveValue(0.3);
    await user.clear(field);
    await user.tab();
    await user.click(screen.getByRole('checkbox', { name: 'Auto-select skills & agents' }));
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    await screen.findByText('All changes saved');
    expect(onSaved.mock.lastCall![0].chat).toEqual({ autoSkill: false });
  });

  it('adds and removes web-search providers', async () => {
    const { user, onSaved } = setup({}, { section: 'websearch' });
    await loaded();
    const add = screen.getByRole('button', { name: 'Add provider' });
    expect(add).toBeDisabled();
    await user.selectOptions(screen.getByRole('combobox', { name: 'Provider type' }), 'tavily');
    await user.type(screen.getByRole('textbox', { name: 'Base URL' }), 'https://tavily.example');
    expect(add).toBeEnabled();
    await user.click(add);
    expect(screen.getByText(/https:\/\/tavily\.example/)).not.toHaveTextContent('key set');
    await user.type(screen.getByRole('textbox', { name: 'Base URL' }), 'https://t2.example');
    await user.type(screen.getByLabelText('Tavily API key'), 'tv-secret');
    await user.click(add);
    expect(screen.getByText(/t2\.example/)).toHaveTextContent('· key set');
    const radios = screen.getAllByRole('radio', { name: 'active' });
    expect(radios[0]).toBeChecked();
    // Same-named row controls are told apart by their row's text.
    expect(radios[radios.length - 1]).toHaveAccessibleDescription(/t2\.example · key set/);
    const removes = screen.getAllByRole('button', { name: 'Remove' });
    expect(removes[removes.length - 1]).toHaveAccessibleDescription(/t2\.example/);
    await user.click(screen.getAllByRole('button', { name: 'Remove' })[0]!);
    expect(screen.getAllByRole('radio', { name: 'active' })[0]).toBeChecked();
    expect(screen.getAllByRole('button', { name: 'Remove' })[0]).toHaveFocus();
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    await screen.findByText('All changes saved');
    const ws = onSaved.mock.calls[0]![0].webSearch!;
    expect(ws.providers!.map((p) => p.baseUrl)).toEqual([
      'https://tavily.example',
      'https://t2.example',
    ]);
    expect(ws.activeProviderId).toBe(ws.providers![0]!.id);
    expect(ws.maxResults).toBe(5);
  });

  it('outside the desktop shell the overlay group has its title and no control', async () => {
    setup({}, { section: 'websearch' });
    await loaded();
    const group = screen.getByRole('group', { name: 'Screenshot overlay' });
    expect(within(group).queryByRole('checkbox')).toBeNull();
  });
});

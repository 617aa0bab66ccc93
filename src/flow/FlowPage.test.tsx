import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { FlowError, type FlowRunResult, type FlowWireDef } from '../api';
import { FakeBridgeClient } from '../fakeBridge';
import { FlowPage } from './FlowPage';
import { FlowRunResultPanel } from './FlowRunResultPanel';

afterEach(() => vi.unstubAllGlobals());

function deferred<T>() {
  let resolve!: (v: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

const button = (name: string | RegExp) => screen.getByRole('button', { name });

async function openSeedFlow() {
  await userEvent.click(await screen.findByRole('button', { name: /Failed Jobs Briefing/ }));
}

describe('FlowPage', () => {
  it('starts empty when the bridge has no flows', async () => {
    const client = new FakeBridgeClient();
    client.flows = [];
    render(<FlowPage client={client} />);
    expect(await screen.findByText('No published flows yet.')).toBeInTheDocument();
    expect(
      screen.getByText('Select a flow, or create a new one to get started.'),
    ).toBeInTheDocument();
  });

  it('shows a published flow, runs it now and reloads its history', async () => {
    const client = new FakeBridgeClient();
    const gate = deferred<void>();
    const run = client.runFlow.bind(client);
    vi.spyOn(client, 'runFlow').mockImplementation(async (...args) => {
      await gate.promise;
      return run(...args);
    });
    const onOpenChat = vi.fn();
    render(<FlowPage client={client} onOpenChat={onOpenChat} />);
    await openSeedFlow();
    expect(screen.getByRole('heading', { name: 'Failed Jobs Briefing' })).toBeInTheDocument();
    expect(
      screen.getByText('flow-failed-jobs · v1', { selector: '.flow-page__meta' }),
    ).toBeInTheDocument();
    expect(screen.getByText('Status: paused · cron 0 9 * * *')).toBeInTheDocument();
    expect(await screen.findByText('No runs yet.')).toBeInTheDocument();
    expect(button(/Failed Jobs Briefing/)).toHaveAttribute('aria-pressed', 'true');

    await userEvent.click(button('Run now'));
    expect(button('Run now')).toBeDisabled();
    expect(
      within(screen.getByRole('region', { name: 'Run result' })).getByText('Running…'),
    ).toBeInTheDocument();
    gate.resolve();
    expect(
      await screen.findByText('Demo run complete. The flow executed successfully (demo mode).'),
    ).toBeInTheDocument();
    const table = await screen.findByRole('table', { name: 'Run history' });
    expect(within(table).getAllByRole('row')).toHaveLength(2);
    expect(within(table).getByText('yes')).toBeInTheDocument();
    expect(within(table).queryByText('Suppressed')).toBeNull();
    await userEvent.click(button('Open in chat'));
    expect(onOpenChat).toHaveBeenCalledWith('demo-flow-chat');
    await userEvent.click(button('Close result'));
    expect(screen.queryByRole('region', { name: 'Run result' })).toBeNull();
  });

  it('opens a new draft, runs it on trial, publishes it and keeps the trial result', async () => {
    const client = new FakeBridgeClient();
    const register = vi.spyOn(client, 'registerFlow');
    const list = vi.spyOn(client, 'listFlows');
    const runFlow = vi.spyOn(client, 'runFlow');
    render(<FlowPage client={client} />);
    await screen.findByRole('button', { name: /Failed Jobs Briefing/ });
    await userEvent.click(button('+ New Flow'));
    expect(screen.getByRole('heading', { name: 'New Flow' })).toBeInTheDocument();
    const meta = screen.getByText(/^flow-[0-9a-f]{6} · v1 · paused$/);
    const id = meta.textContent!.split(' ')[0]!;
    expect(screen.getByRole('tab', { name: 'Canvas' })).toHaveAttribute('aria-selected', 'true');
    expect(await screen.findByRole('region', { name: 'Flow canvas' })).toBeInTheDocument();

    await userEvent.click(button('Run'));
    expect(runFlow).toHaveBeenCalledWith(
      '',
      undefined,
      expect.objectContaining({ id, name: 'New Flow', version: 1 }),
    );
    expect(await screen.findByText(/Demo run complete/)).toBeInTheDocument();
    expect(client.flowRuns.size).toBe(0);

    await userEvent.click(button('Publish v1'));
    await screen.findByText(`${id} · v1`, { selector: '.flow-page__meta' });
    expect(register).toHaveBeenCalledTimes(1);
    expect(register.mock.calls[0]![0]).toEqual(runFlow.mock.calls[0]![2]);
    expect(list.mock.invocationCallOrder.at(-1)!).toBeGreaterThan(
      register.mock.invocationCallOrder[0]!,
    );
    expect(button(/^New Flow/)).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByText(/Demo run complete/)).toBeInTheDocument();
  });

  it('publishes an edited flow with every field the bridge sent', async () => {
    const client = new FakeBridgeClient();
    const seeded = {
      ...client.flows[0]!,
      version: 4,
      watcher: { mode: 'diff' },
      owner: 'ops',
    } as FlowWireDef;
    client.flows = [seeded];
    const register = vi.spyOn(client, 'registerFlow');
    render(<FlowPage client={client} />);
    await openSeedFlow();
    await userEvent.click(button('Edit'));
    expect(screen.getByText('flow-failed-jobs · v4 · paused')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('tab', { name: 'Runs' }));
    expect(screen.getByRole('heading', { name: 'Runs' })).toBeInTheDocument();
    await userEvent.click(screen.getByRole('tab', { name: 'Settings' }));
    expect(screen.getByText(/watcher settings arrive in a later slice/)).toBeInTheDocument();
    await userEvent.click(button('Publish v4'));
    await waitFor(() => expect(register).toHaveBeenCalled());
    expect(register.mock.calls[0]![0]).toStrictEqual(seeded);
  });

  it('keeps a draft opened while another one was publishing', async () => {
    const client = new FakeBridgeClient();
    const gate = deferred<void>();
    const register = client.registerFlow.bind(client);
    vi.spyOn(client, 'registerFlow').mockImplementation(async (def) => {
      await gate.promise;
      return register(def);
    });
    render(<FlowPage client={client} />);
    await openSeedFlow();
    await userEvent.click(button('Edit'));
    await userEvent.click(button('Publish v1'));
    await userEvent.click(button('+ New Flow'));
    gate.resolve();
    await waitFor(() => expect(client.registerFlow).toHaveBeenCalled());
    await waitFor(() => expect(button('Publish v1')).toBeEnabled());
    expect(screen.getByRole('heading', { name: 'New Flow' })).toBeInTheDocument();
  });

  it('shows a failed publish next to the action and keeps the draft', async () => {
    const client = new FakeBridgeClient();
    vi.spyOn(client, 'registerFlow').mockRejectedValue(new FlowError('flow register: 500', 500));
    render(<FlowPage client={client} />);
    await userEvent.click(button('+ New Flow'));
    await userEvent.click(button('Publish v1'));
    expect(await screen.findByRole('alert')).toHaveTextContent('flow register: 500');
    expect(screen.getByRole('heading', { name: 'New Flow' })).toBeInTheDocument();
    expect(button('Publish v1')).toBeEnabled();
  });

  it('empties the history and shows the message when it fails to load', async () => {
    const client = new FakeBridgeClient();
    vi.spyOn(client, 'flowHistory').mockRejectedValue(new FlowError('flow history: 503', 503));
    render(<FlowPage client={client} />);
    await openSeedFlow();
    expect(await screen.findByRole('alert')).toHaveTextContent('flow history: 503');
    expect(screen.getByText('No runs yet.')).toBeInTheDocument();
  });

  it('moves between the editor tabs with the arrow keys, Home and End', async () => {
    render(<FlowPage client={new FakeBridgeClient()} />);
    await userEvent.click(button('+ New Flow'));
    const tab = (name: string) => screen.getByRole('tab', { name });
    expect(tab('Canvas')).toHaveAttribute('tabindex', '0');
    expect(tab('Runs')).toHaveAttribute('tabindex', '-1');
    tab('Canvas').focus();
    for (const [key, name] of [
      ['{ArrowRight}', 'Runs'],
      ['{ArrowRight}', 'Settings'],
      ['{ArrowRight}', 'Canvas'],
      ['{ArrowLeft}', 'Settings'],
      ['{Home}', 'Canvas'],
      ['{End}', 'Settings'],
    ] as const) {
      await userEvent.keyboard(key);
      expect(tab(name)).toHaveFocus();
      expect(tab(name)).toHaveAttribute('aria-selected', 'true');
    }
    expect(screen.getByRole('heading', { name: 'Settings' })).toBeInTheDocument();
  });

  it('shows the history that arrives after Edit was pressed in the draft Runs tab', async () => {
    const client = new FakeBridgeClient();
    const gate = deferred<void>();
    vi.spyOn(client, 'flowHistory').mockImplementation(async (id) => {
      await gate.promise;
      return [{ runId: 'run-late', flowId: id, status: 'delivered', delivered: true }];
    });
    render(<FlowPage client={client} />);
    await openSeedFlow();
    await userEvent.click(button('Edit'));
    gate.resolve();
    await userEvent.click(screen.getByRole('tab', { name: 'Runs' }));
    const table = await screen.findByRole('table', { name: 'Run history' });
    expect(within(table).getByText('run-late')).toBeInTheDocument();
    expect(client.flowHistory).toHaveBeenCalledTimes(1);
  });

  it('drops a history that arrives after another flow was chosen', async () => {
    const client = new FakeBridgeClient();
    const gate = deferred<void>();
    vi.spyOn(client, 'flowHistory').mockImplementation(async (id) => {
      await gate.promise;
      return [{ runId: 'run-old', flowId: id, status: 'delivered', delivered: true }];
    });
    render(<FlowPage client={client} />);
    await openSeedFlow();
    await userEvent.click(button('+ New Flow'));
    gate.resolve();
    await userEvent.click(screen.getByRole('tab', { name: 'Runs' }));
    await act(async () => {
      await gate.promise;
    });
    expect(screen.getByText('No runs yet.')).toBeInTheDocument();
  });

  it('asks for notification permission only when a flow is enabled', async () => {
    const requestPermission = vi.fn(async () => 'granted');
    vi.stubGlobal('Notification', { permission: 'default', requestPermission });
    render(<FlowPage client={new FakeBridgeClient()} />);
    await openSeedFlow();
    await userEvent.click(button('Enable'));
    expect(button('Pause')).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByText(/^Status: enabled/)).toBeInTheDocument();
    await userEvent.click(button('Pause'));
    expect(requestPermission).toHaveBeenCalledTimes(1);
  });

  it.each(['constructor', 'toString', '__proto__'])(
    'shows a flow with the id %s as paused until it is enabled',
    async (id) => {
      vi.stubGlobal('Notification', { permission: 'denied', requestPermission: vi.fn() });
      const client = new FakeBridgeClient();
      client.flows = [{ ...client.flows[0]!, id, name: 'Odd' }];
      render(<FlowPage client={client} />);
      await userEvent.click(await screen.findByRole('button', { name: /Odd/ }));
      expect(screen.getByText(/^Status: paused/)).toBeInTheDocument();
      expect(button('Enable')).toHaveAttribute('aria-pressed', 'false');
      await userEvent.click(button('Enable'));
      expect(screen.getByText(/^Status: enabled/)).toBeInTheDocument();
      await userEvent.click(button('Pause'));
      expect(screen.getByText(/^Status: paused/)).toBeInTheDocument();
    },
  );

  it('offers the catalogue in the node details', async () => {
    const client = new FakeBridgeClient();
    vi.spyOn(client, 'getAgents').mockRejectedValue(new Error('agents: 500'));
    render(<FlowPage client={client} />);
    await openSeedFlow();
    await userEvent.click(button('Edit'));
    await screen.findByRole('region', { name: 'Flow canvas' });
    const node = document.querySelector<HTMLElement>('[role="group"][aria-label="AI a"]')!;
    fireEvent.doubleClick(node); // d3's drag needs a real view, which jsdom's pointer events lack
    const dialog = screen.getByRole('dialog', { name: 'AI a details' });
    expect(within(dialog).getByLabelText('Prompt objective')).toHaveValue(
      'Summarise cancelled/aborted jobs since the last run.',
    );
    expect(within(dialog).getByRole('group', { name: 'Skills' })).toBeInTheDocument();
    expect(within(dialog).queryByRole('group', { name: 'Agents' })).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
  });
});

describe('FlowRunResultPanel', () => {
  const base: FlowRunResult = { runId: 'r', flowId: 'f', status: 'delivered', delivered: true };
  const FAILED = 'Run failed before producing output.';
  const NO_REPORT = /^No report — this run produced no HTML artifact/;

  it.each<[string, FlowRunResult, boolean]>([
    ['failed, undelivered, without output', { ...base, status: 'failed', delivered: false }, true],
    ['FAILED in capitals', { ...base, status: 'FAILED', delivered: false }, true],
    [
      'failed with output',
      { ...base, status: 'failed', delivered: false, output: 'partial' },
      false,
    ],
    ['delivered', { ...base, status: 'failed-then-delivered', delivered: true }, false],
    ['suppressed', { ...base, status: 'suppressed', delivered: false }, false],
  ])('%s', (_name, result, failed) => {
    render(<FlowRunResultPanel result={result} />);
    expect(screen.queryByText(FAILED) !== null).toBe(failed);
  });

  it('shows the hint without a report, the report with one, and no chat button without a chat', () => {
    const { rerender } = render(<FlowRunResultPanel result={base} onOpenChat={vi.fn()} />);
    expect(screen.getByText(NO_REPORT)).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Open in chat' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Close result' })).toBeNull();
    rerender(
      <FlowRunResultPanel
        result={{ ...base, reportHtml: '<h1>R</h1>', chatId: 'c1' }}
        theme="horizon"
        onOpenChat={vi.fn()}
      />,
    );
    expect(screen.getByRole('region', { name: 'Flow report' })).toBeInTheDocument();
    expect(screen.queryByText(NO_REPORT)).toBeNull();
    expect(screen.getByRole('button', { name: 'Open in chat' })).toBeInTheDocument();
  });

  it('says Running… only while busy without a result', () => {
    const { rerender, container } = render(<FlowRunResultPanel result={null} busy />);
    expect(screen.getByText('Running…')).toBeInTheDocument();
    rerender(<FlowRunResultPanel result={null} />);
    expect(container).toBeEmptyDOMElement();
  });
});

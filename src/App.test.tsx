import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import type {
  ChatTree,
  Client,
  FileSettings,
  LogEntry,
  ReadinessResponse,
  StateResponse,
  StreamEvent,
} from './api';
import App from './App';
// Loaded here so that the root's lazy import of it settles within one flush.
import './settings/SettingsView';
import type { ChatViewProps } from './chat';

// The chat view and the settings view are stood in for, so the props the root hands them can be driven.
const chatProps: { current?: ChatViewProps } = {};
const viewProps: Record<string, Record<string, unknown>> = {};
const settingsProps: {
  current?: { onConnected?: () => void; onSaved: (d: FileSettings) => void; section?: string };
} = {};
vi.mock('./catalogs', async (orig) => {
  const real = await orig<typeof import('./catalogs')>();
  return {
    ...real,
    AgentsView: (p: Record<string, unknown>) => {
      viewProps.agents = p;
      return <p>agents view</p>;
    },
  };
});
vi.mock('./chat', async (orig) => {
  const real = await orig<typeof import('./chat')>();
  return {
    ...real,
    ChatView: (p: ChatViewProps) => {
      chatProps.current = p;
      return <h2>{`chat view ${p.chatId}`}</h2>;
    },
    SessionNotesPanel: () => null,
  };
});
vi.mock('./settings/SettingsView', () => ({
  SettingsView: (p: {
    onConnected?: () => void;
    onSaved: (d: FileSettings) => void;
    section?: string;
  }) => {
    settingsProps.current = p;
    return <p>settings view</p>;
  },
}));

const STATE: StateResponse = {
  engine: { state: 'ready', personaId: 'developer', workspaceId: 'ws' },
  workspace: { id: 'ws' },
  personas: [
    {
      id: 'developer',
      displayName: 'Developer',
      description: '',
      panels: [],
      scopes: [],
      safetyLabel: 'guarded-write',
      readOnly: false,
      guardedWrite: true,
    },
  ],
};
const READY: ReadinessResponse = { overall: 'ready', message: 'Engine ready', checks: [] };
const TREE: ChatTree = {
  workspaces: [
    {
      id: 'ws-1',
      name: 'Workspace',
      chats: [
        {
          id: 'chat-1',
          title: 'Pricing review',
          turns: [{ id: 't-1', role: 'assistant', content: 'half', pending: true }],
        },
      ],
    },
  ],
  activeWorkspaceId: 'ws-1',
  activeChatId: 'chat-1',
};
const SETTINGS: FileSettings = { providers: [], ui: { theme: 'carbon' } };

interface Stub {
  client: Client;
  emit: (frame: StreamEvent) => void;
  log: (entry: LogEntry) => void;
  fns: Record<string, ReturnType<typeof vi.fn>>;
}

function stubClient(over: Partial<Record<keyof Client, (...a: never[]) => unknown>> = {}): Stub {
  let onFrame: ((f: StreamEvent) => void) | undefined;
  let onLog: ((e: LogEntry) => void) | undefined;
  let storedTree = structuredClone(TREE);
  const fns: Record<string, ReturnType<typeof vi.fn>> = {
    subscribe: vi.fn((cb: (f: StreamEvent) => void) => {
      onFrame = cb;
      return () => {};
    }),
    getState: vi.fn(async () => STATE),
    probeReadiness: vi.fn(async () => READY),
    getSettings: vi.fn(async () => structuredClone(SETTINGS)),
    // Like the bridge: the chat tree read back is the one last written.
    getChats: vi.fn(async () => structuredClone(storedTree)),
    saveChats: vi.fn(async (t: ChatTree) => {
      storedTree = structuredClone(t);
    }),
    saveSettings: vi.fn(async (d: FileSettings) => d),
    streamLogs: vi.fn((cb: (e: LogEntry) => void) => {
      onLog = cb;
      return () => {};
    }),
    chat: vi.fn(async () => ''),
  };
  for (const [k, v] of Object.entries(over)) fns[k] = vi.fn(v as (...a: unknown[]) => unknown);
  // Operations the test does not script answer like an unreachable bridge.
  const client = new Proxy(fns, {
    get: (target, key) =>
      typeof key === 'string' && key !== 'then'
        ? (target[key] ?? (async () => Promise.reject(new TypeError('Failed to fetch'))))
        : undefined,
  });
  return {
    client: client as unknown as Client,
    emit: (f) => act(() => onFrame?.(f)),
    log: (e) => act(() => onLog?.(e)),
    fns,
  };
}

const FLAGS = { demo: false, debug: false, desktop: false, codingRun: false };

/** Lets a view that loads on demand arrive (the clock is fake, so no polling). */
/** Lets lazy chunks arrive under the fake timers until `present()` holds. */
async function untilLoaded(present: () => boolean) {
  for (let i = 0; i < 20 && !present(); i++) {
    await act(async () => {
      await vi.dynamicImportSettled();
      await vi.advanceTimersByTimeAsync(0);
    });
  }
}

async function lazyViewLoaded(text: string) {
  await untilLoaded(() => screen.queryByText(text) !== null);
  expect(screen.getByText(text)).toBeInTheDocument();
}

async function boot(stub: Stub, flags = FLAGS) {
  render(<App client={stub.client} flags={flags} devBuild={false} />);
  await act(async () => {
    await vi.advanceTimersByTimeAsync(0);
  });
}

beforeEach(() => {
  vi.useFakeTimers();
  chatProps.current = undefined;
  settingsProps.current = undefined;
  document.documentElement.removeAttribute('data-theme');
  localStorage.clear();
});
afterEach(() => vi.useRealTimers());

/** Lets a view that loads on first use (the settings) settle. */
const settle = () => act(async () => void (await vi.advanceTimersByTimeAsync(0)));
async function openSettingsView() {
  fireEvent.click(screen.getByRole('button', { name: 'Settings' }));
  await settle();
}

describe('boot', () => {
  it('shows the frame once the state has arrived, and repairs and scrubs the loaded chats', async () => {
    const stub = stubClient();
    await boot(stub);
    const nav = screen.getByRole('navigation', { name: 'Main' });
    expect(within(nav).getByRole('group', { name: 'Work' })).toHaveTextContent(
      'SkillsAgentsMindProjectsDashboardsFlow',
    );
    expect(within(nav).getByRole('group', { name: 'System' })).toHaveTextContent(
      'ConnectorsSettings',
    );
    expect(within(nav).queryByRole('button', { name: 'Developer' })).toBeNull();
    expect(nav).toHaveTextContent('v dev');
    expect(screen.getByRole('heading', { name: 'chat view chat-1' })).toBeInTheDocument();
    expect(nav).toHaveTextContent('Pricing review');
    expect(screen.getByText('Brask: Ready')).toBeInTheDocument();
    // A turn stored while pending is read back as stopped.
    expect(chatProps.current?.turnsStore?.getSnapshot()[0]).toMatchObject({
      pending: false,
      stopped: true,
    });
    expect(stub.fns.subscribe).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['the readiness probe', 'probeReadiness'],
    ['the settings', 'getSettings'],
  ] as const)('shows the chats while %s hangs', async (_n, hung) => {
    const stub = stubClient({ [hung]: () => new Promise(() => {}) });
    await boot(stub);
    expect(screen.getByRole('heading', { name: 'chat view chat-1' })).toBeInTheDocument();
    expect(screen.getByRole('navigation', { name: 'Main' })).toHaveTextContent('Pricing review');
  });

  it('retries a bridge that is not up yet, then boots', async () => {
    let calls = 0;
    const stub = stubClient({
      getState: async () => {
        calls += 1;
        if (calls < 4) throw new TypeError('Failed to fetch');
        return STATE;
      },
    });
    render(<App client={stub.client} flags={FLAGS} devBuild={false} />);
    expect(screen.getByText('Starting tovi…')).toBeInTheDocument();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(3 * 300);
    });
    expect(calls).toBe(4);
    expect(screen.getByRole('navigation', { name: 'Main' })).toBeInTheDocument();
  });

  it.each([
    [
      'an HTTP 500',
      () => Promise.reject(new Error('state: 500')),
      'failed to load state: state: 500',
      1,
    ],
    [
      '60 network failures',
      () => Promise.reject(new TypeError('Failed to fetch')),
      'failed to load state: Failed to fetch',
      60,
    ],
  ])('ends with the failure text after %s', async (_n, getState, text, tries) => {
    const stub = stubClient({ getState });
    render(<App client={stub.client} flags={FLAGS} devBuild={false} />);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(60 * 300);
    });
    expect(screen.getByText(text)).toBeInTheDocument();
    expect(screen.getByRole('heading', { name: 'tovi could not start' })).toBeInTheDocument();
    expect(stub.fns.getState).toHaveBeenCalledTimes(tries);
    expect(stub.fns.getSettings).not.toHaveBeenCalled();
  });

  it('applies and caches the theme of the settings, falling back to the default for an unknown id', async () => {
    await boot(stubClient());
    expect(document.documentElement.dataset.theme).toBe('carbon');
    expect(localStorage.getItem('tovi.theme')).toBe('carbon');
    await openSettingsView();
    act(() => settingsProps.current?.onSaved({ providers: [], ui: { theme: 'neon' } }));
    expect(document.documentElement.dataset.theme).toBe('paper-ink');
    expect(localStorage.getItem('tovi.theme')).toBe('paper-ink');
  });
});

describe('chat tree persistence', () => {
  it('saves the whole tree 400 ms after the last change, once', async () => {
    const stub = stubClient();
    await boot(stub);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(2000);
    });
    expect(stub.fns.saveChats).not.toHaveBeenCalled();

    act(() => chatProps.current?.setActiveSkills(['abap-code-review']));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(399);
    });
    act(() => chatProps.current?.setSystemIds(['sys-1']));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(399);
    });
    expect(stub.fns.saveChats).not.toHaveBeenCalled();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1);
    });
    expect(stub.fns.saveChats).toHaveBeenCalledTimes(1);
    const saved = stub.fns.saveChats!.mock.calls[0]![0] as ChatTree;
    expect(saved.workspaces[0]!.chats[0]).toMatchObject({
      skillIds: ['abap-code-review'],
      systemIds: ['sys-1'],
    });
  });

  it('a failed save is tried again with the newest tree, and repeated failures raise a lasting notice', async () => {
    let fail = true;
    const stub = stubClient({
      saveChats: async () => {
        if (fail) throw new Error('save chats: 500');
      },
    });
    await boot(stub);
    act(() => chatProps.current?.setActiveAgents(['fit-gap-analyst']));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(400);
    });
    expect(stub.fns.saveChats).toHaveBeenCalledTimes(1);
    act(() => chatProps.current?.setActiveAgents(['fit-gap-analyst', 'auditor']));
    // The retries (1 s, then 2 s) carry the newest tree; the third failure is told.
    await act(async () => {
      await vi.advanceTimersByTimeAsync(3000);
    });
    expect(stub.fns.saveChats).toHaveBeenCalledTimes(3);
    const last = stub.fns.saveChats!.mock.calls[2]![0] as ChatTree;
    expect(last.workspaces[0]!.chats[0]!.agentIds).toEqual(['fit-gap-analyst', 'auditor']);
    const notice = screen.getByText(/not being saved/).closest('[role="alert"]')!;
    expect(notice).toHaveTextContent('Changes to your chats are not being saved.');
    expect(notice).toHaveTextContent('save chats: 500');
    fail = false;
    await act(async () => {
      await vi.advanceTimersByTimeAsync(4000);
    });
    expect(stub.fns.saveChats).toHaveBeenCalledTimes(4);
    expect(screen.queryByText(/not being saved/)).toBeNull();
  });

  it('never saves after a failed load; the history on the bridge stays untouched until a load succeeds', async () => {
    let fail = true;
    const stub = stubClient({
      getChats: async () => {
        if (fail) throw new Error('chats: 500');
        return structuredClone(TREE);
      },
    });
    await boot(stub);
    expect(screen.getByText('chats: 500')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: '+ New chat' })).toBeNull();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(5000);
    });
    expect(stub.fns.saveChats).not.toHaveBeenCalled();

    fail = false;
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(screen.getByRole('heading', { name: 'chat view chat-1' })).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: '+ New chat' }));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(400);
    });
    expect(stub.fns.saveChats).toHaveBeenCalledTimes(1);
  });
});

describe('onToggleAutoSkill', () => {
  it('flips chat.autoSkill at once and saves the whole document in the background', async () => {
    const stub = stubClient({
      saveSettings: () => Promise.reject(new Error('save settings: 500')),
    });
    await boot(stub);
    act(() => chatProps.current?.onToggleAutoSkill(false));
    expect(chatProps.current?.settings?.chat?.autoSkill).toBe(false);
    expect(stub.fns.saveSettings).toHaveBeenLastCalledWith(
      expect.objectContaining({ chat: { autoSkill: false }, ui: { theme: 'carbon' } }),
    );
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    // The failed save leaves the new value on screen; the next toggle sets it back.
    expect(chatProps.current?.settings?.chat?.autoSkill).toBe(false);
    act(() => chatProps.current?.onToggleAutoSkill(true));
    expect(chatProps.current?.settings?.chat?.autoSkill).toBe(true);
    expect(stub.fns.saveSettings).toHaveBeenCalledTimes(2);
  });

  it('does nothing before the settings have loaded', async () => {
    const stub = stubClient({ getSettings: () => new Promise(() => {}) });
    render(<App client={stub.client} flags={FLAGS} devBuild={false} />);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(screen.getByRole('navigation', { name: 'Main' })).toBeInTheDocument();
    act(() => chatProps.current?.onToggleAutoSkill(false));
    expect(stub.fns.saveSettings).not.toHaveBeenCalled();
  });
});

describe('status and events', () => {
  it('turns bridge error lines into sticky toasts only while the engine is ready', async () => {
    const stub = stubClient();
    await boot(stub);
    const line = (msg: string, level: LogEntry['level'] = 'error'): LogEntry => ({
      id: msg,
      ts: 0,
      level,
      src: 'backend',
      msg,
    });
    stub.log(line('engine crashed'));
    stub.log(line('just info', 'info'));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(60_000);
    });
    expect(screen.getByText('engine crashed')).toBeInTheDocument();
    expect(screen.queryByText('just info')).toBeNull();

    stub.emit({ kind: 'state', state: { ...STATE.engine, state: 'restarting' } });
    expect(screen.getByText('Brask: Restarting')).toBeInTheDocument();
    stub.log(line('while restarting'));
    expect(screen.queryByText('while restarting')).toBeNull();
    // The changed engine state asks for readiness again.
    expect(stub.fns.probeReadiness).toHaveBeenCalledTimes(2);
  });

  it('a readiness probe that fails keeps the last answer on screen beside the error', async () => {
    let fail = false;
    const stub = stubClient({
      probeReadiness: async () => {
        if (fail) throw new TypeError('Failed to fetch');
        return {
          overall: 'warn',
          message: 'SAP not connected',
          checks: [{ id: 'sap', label: 'SAP system', status: 'fail', message: 'No system' }],
        };
      },
    });
    await boot(stub);
    expect(screen.getByRole('button', { name: 'Readiness: 1 to fix' })).toBeInTheDocument();
    fail = true;
    stub.emit({ kind: 'state', state: { ...STATE.engine, state: 'restarting' } });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    fireEvent.click(screen.getByRole('button', { name: 'Readiness: 1 to fix' }));
    const popover = screen.getByRole('dialog', { name: 'Readiness' });
    expect(popover).toHaveTextContent('Failed to fetch');
    expect(popover).toHaveTextContent('SAP system (fail)');
  });

  it('opening the settings at a section shows it; any opening without one starts at "providers"', async () => {
    await boot(stubClient());
    act(() => chatProps.current?.onOpenSettings('sap'));
    await settle();
    expect(settingsProps.current?.section).toBe('sap');
    fireEvent.click(screen.getByRole('button', { name: 'Chat' }));
    await openSettingsView();
    expect(settingsProps.current?.section).toBe('providers');
    act(() => chatProps.current?.onOpenSettings('sap'));
    fireEvent.click(screen.getByRole('button', { name: 'Chat' }));
    act(() => chatProps.current?.setView('settings'));
    await settle();
    expect(settingsProps.current?.section).toBe('providers');
  });

  it('a connect in the settings runs the start-up loading again on the same socket', async () => {
    const stub = stubClient();
    await boot(stub);
    await openSettingsView();
    expect(screen.getByText('settings view')).toBeInTheDocument();
    await act(async () => {
      settingsProps.current?.onConnected?.();
      await vi.advanceTimersByTimeAsync(0);
    });
    for (const fn of ['getState', 'probeReadiness', 'getSettings', 'getChats']) {
      expect(stub.fns[fn], fn).toHaveBeenCalledTimes(2);
    }
    expect(stub.fns.subscribe).toHaveBeenCalledTimes(1);
  });

  it('a reload first writes a pending chat change, so the edit is neither lost nor overwritten', async () => {
    let stored = structuredClone(TREE);
    // A write that takes a while to land, as over the network.
    const stub = stubClient({
      getChats: async () => structuredClone(stored),
      saveChats: (t: ChatTree) =>
        new Promise<void>((r) =>
          setTimeout(() => {
            stored = structuredClone(t);
            r();
          }, 50),
        ),
    });
    await boot(stub);
    act(() => chatProps.current?.setActiveSkills(['abap-code-review']));
    await openSettingsView();
    await act(async () => {
      settingsProps.current?.onConnected?.();
      await vi.advanceTimersByTimeAsync(100);
    });
    const saveOrder = stub.fns.saveChats!.mock.invocationCallOrder[0]!;
    const reloadOrder = stub.fns.getChats!.mock.invocationCallOrder[1]!;
    expect(saveOrder).toBeLessThan(reloadOrder);
    fireEvent.click(screen.getByRole('button', { name: 'Chat' }));
    expect(chatProps.current?.activeSkills).toEqual(['abap-code-review']);
  });

  it('the agents catalogue adds to the active chat and opens it; removing stays put', async () => {
    await boot(stubClient());
    const heading = () => within(screen.getByRole('banner')).getByRole('heading').textContent;
    fireEvent.click(screen.getByRole('button', { name: 'Agents' }));
    // The catalogue loads on demand.
    await lazyViewLoaded('agents view');
    const toggle = () => viewProps.agents!.onToggle as (id: string) => void;
    act(() => toggle()('fit-gap-analyst'));
    expect(heading()).toBe('Chat');
    expect(chatProps.current?.activeAgents).toEqual(['fit-gap-analyst']);
    fireEvent.click(screen.getByRole('button', { name: 'Agents' }));
    await lazyViewLoaded('agents view');
    act(() => toggle()('fit-gap-analyst'));
    expect(heading()).toBe('Agents');
    expect(viewProps.agents!.activeAgents).toEqual([]);
  });

  it('the command palette opens with Ctrl+K and its "Go to Flow" switches the view', async () => {
    await boot(stubClient());
    fireEvent.keyDown(window, { key: 'k', ctrlKey: true });
    const palette = () => screen.queryByRole('combobox', { name: 'Command palette' });
    await untilLoaded(() => palette() !== null);
    const input = palette()!;
    fireEvent.change(input, { target: { value: 'go to flow' } });
    fireEvent.keyDown(input, { key: 'Enter' });
    expect(within(screen.getByRole('banner')).getByRole('heading')).toHaveTextContent('Flow');
    expect(screen.getByRole('button', { name: 'Flow' })).toHaveAttribute('aria-current', 'page');
  });

  it('developer mode on at start shows the developer view but leaves the console closed', async () => {
    const stub = stubClient({
      getSettings: async () => ({ providers: [], ui: { developerMode: true } }),
    });
    await boot(stub);
    expect(screen.getByRole('button', { name: 'Developer' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Debug console' })).toHaveAttribute(
      'aria-pressed',
      'false',
    );
  });

  it('developer mode turned on in the settings opens the console', async () => {
    const stub = stubClient({
      getSettings: async () => ({ providers: [], ui: { developerMode: false } }),
    });
    await boot(stub);
    expect(screen.queryByRole('button', { name: 'Developer' })).toBeNull();
    await openSettingsView();
    act(() => settingsProps.current?.onSaved({ providers: [], ui: { developerMode: true } }));
    expect(screen.getByRole('button', { name: 'Developer' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Debug console' })).toHaveAttribute(
      'aria-pressed',
      'true',
    );
  });

  it('a coding run handed up by the chat opens the run-log drawer on that run', async () => {
    // The drawer loads on first use: real timers let the import settle.
    vi.useRealTimers();
    const stub = stubClient({
      listCodingRuns: async () => [],
      getCodingRun: async () => ({ runId: 'run-7', phase: 'planning', status: 'active' }),
      streamCodingRunEvents: () => () => {},
      streamCodingRun: () => () => {},
    });
    render(<App client={stub.client} flags={FLAGS} devBuild={false} />);
    await screen.findByRole('heading', { name: 'chat view chat-1' });
    expect(screen.queryByRole('dialog', { name: 'Run log' })).toBeNull();
    act(() =>
      chatProps.current?.onCodingRunActive?.({ runId: 'run-7' } as Parameters<
        NonNullable<ChatViewProps['onCodingRunActive']>
      >[0]),
    );
    const drawer = await screen.findByRole('dialog', { name: 'Run log' });
    expect(within(drawer).getByRole('heading', { name: 'Run run-7' })).toBeInTheDocument();
    expect(await within(drawer).findByText('planning')).toBeInTheDocument();
  });

  it('the debug parameter opens the console at start, whatever the settings say', async () => {
    await boot(stubClient(), { ...FLAGS, debug: true });
    expect(screen.getByRole('button', { name: 'Debug console' })).toHaveAttribute(
      'aria-pressed',
      'true',
    );
    expect(screen.getByRole('button', { name: 'Developer' })).toBeInTheDocument();
  });
});

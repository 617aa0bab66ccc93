import { memo, Suspense, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import {
  autoSkillEnabled,
  type ChatTree,
  type ChatTurn,
  type Client,
  type CodingRunView,
  type FileSettings,
  type FlowDeliveryEvent,
  type StreamEvent,
} from './api';
import { getAppVersion } from './appHelpers';
import {
  ChatView,
  SessionNotesPanel,
  useChatStreams,
  scrubPendingTurns,
  WorkspacePanel,
  type WorkspacePanelProps,
} from './chat';
import { repairChatTree, seedChatTree } from './chatTree';
import { frameVisible, type Loaded } from './frame/boot';
import { ChatTreeSaver } from './frame/chatTreeSaver';
import * as sel from './frame/chatSelectors';
import { ChatTreeStore } from './frame/chatTreeStore';
import { ChatSaveNotice } from './frame/ChatSaveNotice';
import * as ops from './frame/chatTreeOps';
import { developerModeOn, readPageFlags, type PageFlags } from './frame/developerMode';
import { SideNav } from './frame/SideNav';
import { BootFailure, Splash } from './frame/Splash';
import { StatusControls } from './frame/StatusControls';
import { TopBar } from './frame/TopBar';
import { useStartup } from './frame/useStartup';
import { VIEW_LABELS, VIEWS, viewAvailable, type View } from './frame/views';
import {
  ErrorBoundary,
  OnDemand,
  OverlayProvider,
  THEME_STORAGE_KEY,
  ToastProvider,
  normalizeThemeId,
  useToast,
  useStoreSelector,
  type CommandItem,
  type ExternalStore,
} from './kit';
import { initDebugLogger } from './diagnostics';
import { raiseFlowNotification } from './flow/notifications';
import type { SettingsSection } from './settings';
import { lazyPart, whenIdle } from './kit/lazyPart';
import { updaterPresent } from './updaterMode';
import type { UseUpdaterResult } from './useUpdater';

// Views other than the chat load on first use, so the first paint carries only the chat.
const SettingsView = lazyPart(() => import('./settings/SettingsView').then((m) => m.SettingsView));
const FlowPage = lazyPart(() => import('./flow/FlowPage').then((m) => m.FlowPage));
// Views of knowledge, projects, dashboards, coding runs and the developer tools load on first use.
const MindView = lazyPart(() => import('./knowledge/MindView').then((m) => m.MindView));
const ProjectsView = lazyPart(() => import('./knowledge/ProjectsView').then((m) => m.ProjectsView));
const DashboardsView = lazyPart(() =>
  import('./knowledge/DashboardsView').then((m) => m.DashboardsView),
);
const CodingRunView = lazyPart(() => import('./coding/CodingRunView').then((m) => m.CodingRunView));
const RunLogDrawer = lazyPart(() => import('./coding/RunLogDrawer').then((m) => m.RunLogDrawer));
const DeveloperView = lazyPart(() =>
  import('./diagnostics/DeveloperView').then((m) => m.DeveloperView),
);
const DebugConsole = lazyPart(() =>
  import('./diagnostics/DebugConsole').then((m) => m.DebugConsole),
);
const SkillsView = lazyPart(() => import('./catalogs').then((m) => m.SkillsView));
const AgentsView = lazyPart(() => import('./catalogs').then((m) => m.AgentsView));
const ConnectorsView = lazyPart(() => import('./connectors').then((m) => m.ConnectorsView));
// The updater and its banner load only where an update transport exists, beside the client.
const UpdaterHost = lazyPart(() => import('./UpdaterHost').then((m) => m.default));
const hasUpdater = updaterPresent();
if (hasUpdater) UpdaterHost.preload();
// The command palette opens on a key press: it loads once the page is idle.
const CommandMenu = lazyPart(() => import('./kit/CommandMenu').then((m) => m.CommandMenu));
whenIdle(CommandMenu.preload);

export interface AppProps {
  /** The page's one client, made by the web entry. */
  client: Client;
  /** Page parameters; read from the location when absent. */
  flags?: PageFlags;
  /** A development build (import.meta.env.DEV by default). */
  devBuild?: boolean;
}

export default function App(props: AppProps) {
  return (
    <ToastProvider>
      <OverlayProvider>
        <AppFrame {...props} />
      </OverlayProvider>
    </ToastProvider>
  );
}

/** The project the `coding-run` page parameter starts a run for. */
const DEMO_CODING_PROJECT = 'proj-demo';

const nowIso = () => new Date().toISOString();

function applyTheme(themeId: string | undefined): void {
  const id = normalizeThemeId(themeId);
  document.documentElement.setAttribute('data-theme', id);
  try {
    localStorage.setItem(THEME_STORAGE_KEY, id);
  } catch {
    // Without storage the next start paints the default theme first; nothing else changes.
  }
}

function AppFrame({ client, flags: givenFlags, devBuild = import.meta.env.DEV }: AppProps) {
  const [flags] = useState(() => givenFlags ?? readPageFlags(location.search));
  const toast = useToast();

  const [view, setViewState] = useState<View>(flags.codingRun ? 'coding-run' : 'chat');
  const [settingsSection, setSettingsSection] = useState<SettingsSection>('providers');
  const [settings, setSettingsState] = useState<FileSettings | null>(null);
  const settingsRef = useRef<FileSettings | null>(null);
  // The chat tree lives in a store; the frame reads only the slices it shows.
  const [store] = useState(() => new ChatTreeStore());
  const setChatTree = store.set;
  const [chatsError, setChatsError] = useState<string | null>(null);
  const [commandsOpen, setCommandsOpen] = useState(false);
  const [consoleOpen, setConsoleOpen] = useState(flags.debug);
  const [version, setVersion] = useState('dev');
  const [codingRunId, setCodingRunId] = useState<string | null>(null);
  const [bridgeGone, setBridgeGone] = useState(false);

  const setSettings = useCallback((doc: FileSettings | null) => {
    settingsRef.current = doc;
    setSettingsState(doc);
  }, []);

  // --- chat tree persistence: 400 ms after the last change, never before a successful load.
  const [saver] = useState(() => new ChatTreeSaver((tree) => client.saveChats(tree)));
  useEffect(() => store.subscribe(() => saver.update(store.getSnapshot())), [saver, store]);
  useEffect(() => {
    const flush = () => saver.flush();
    window.addEventListener('pagehide', flush);
    return () => {
      window.removeEventListener('pagehide', flush);
      saver.flush();
    };
  }, [saver]);

  const acceptChats = useCallback(
    (raw: ChatTree) => {
      const tree = scrubPendingTurns(repairChatTree(raw));
      saver.markLoaded(tree);
      setChatTree(tree);
      setChatsError(null);
    },
    [saver, setChatTree],
  );

  const onSettings = useCallback(
    (settings: Loaded<FileSettings>) => {
      if (settings.ok) setSettings(settings.value);
      else toast.push({ variant: 'error', text: `failed to load settings: ${settings.message}` });
    },
    [setSettings, toast],
  );

  const onChats = useCallback(
    (chats: Loaded<ChatTree>, initial: boolean) => {
      if (chats.ok) {
        // A tree edited while the reload ran is newer than the answer: keep it.
        if (initial || store.getSnapshot() === treeAtReload.current) acceptChats(chats.value);
      } else if (!saver.isLoaded) setChatsError(chats.message);
      else toast.push({ variant: 'warn', text: `failed to reload chats: ${chats.message}` });
    },
    [acceptChats, saver, store, toast],
  );

  const onFlowDelivered = useCallback((delivery: FlowDeliveryEvent) => {
    raiseFlowNotification(delivery);
  }, []);

  const onFrame = useCallback(
    (frame: StreamEvent) => {
      if (frame.kind === 'flow-delivered' && frame.flowDelivery)
        onFlowDelivered(frame.flowDelivery);
      if (frame.kind === 'shutdown') setBridgeGone(true);
    },
    [onFlowDelivered],
  );

  const startup = useStartup(client, {
    onSettings,
    onChats,
    onFrame,
    onReloadFailed: (message) => toast.push({ variant: 'error', text: message }),
    onLogError: (entry) => toast.push({ variant: 'error', text: entry.msg, durationMs: 0 }),
  });
  const { phase, engine, personas, readiness, probe, reload, retry } = startup;

  // The tree as it stood when a reload began; a tree changed since then is newer than the bridge's.
  const treeAtReload = useRef<ChatTree | null>(null);
  const reloadAll = useCallback(() => {
    // The pending write goes first, so the reload reads back what the user last did.
    void saver.flush().then(() => {
      treeAtReload.current = store.getSnapshot();
      reload();
    });
  }, [reload, saver, store]);

  const retryChats = useCallback(() => {
    client
      .getChats()
      .then(acceptChats, (err: unknown) =>
        setChatsError(err instanceof Error ? err.message : String(err)),
      );
  }, [acceptChats, client]);

  useEffect(() => {
    let alive = true;
    void getAppVersion().then((v) => alive && setVersion(v));
    return () => {
      alive = false;
    };
  }, []);

  // --- theme: the document's own once the settings have loaded; the cached one before.
  const themeId = settings?.ui?.theme;
  useEffect(() => {
    if (settings) applyTheme(themeId);
  }, [settings, themeId]);

  // --- developer mode
  const developerMode = developerModeOn(flags, devBuild, settings);
  const settingsDevMode = settings ? settings.ui?.developerMode === true : undefined;
  const prevDevMode = useRef<boolean | undefined>(undefined);
  useEffect(() => {
    if (prevDevMode.current === false && settingsDevMode === true) setConsoleOpen(true);
    if (settingsDevMode !== undefined) prevDevMode.current = settingsDevMode;
  }, [settingsDevMode]);

  // Front-end log capture runs while developer mode is on.
  useEffect(() => {
    if (!developerMode) return;
    const logger = initDebugLogger({ client });
    logger.setEnabled(true);
    return () => logger.stop();
  }, [client, developerMode]);

  const setView = useCallback((next: View) => {
    // Opening the settings without a target starts at the providers.
    if (next === 'settings') setSettingsSection('providers');
    setViewState(next);
  }, []);
  useEffect(() => {
    if (!viewAvailable(view, developerMode)) setViewState('chat');
  }, [developerMode, view]);

  const onOpenSettings = useCallback((section?: SettingsSection) => {
    setSettingsSection(section ?? 'providers');
    setViewState('settings');
  }, []);
  const onOpenConnectorSettings = useCallback(() => onOpenSettings('connectors'), [onOpenSettings]);

  /** Sets automatic skill selection (flips it when no value is given). */
  const onToggleAutoSkill = useCallback(
    (on?: boolean) => {
      const doc = settingsRef.current;
      if (!doc) return;
      const autoSkill = typeof on === 'boolean' ? on : !autoSkillEnabled(doc);
      const next: FileSettings = { ...doc, chat: { ...doc.chat, autoSkill } };
      setSettings(next);
      // Optimistic: a failed save keeps the new value on screen.
      client.saveSettings(next).catch(() => {});
    },
    [client, setSettings],
  );

  const onLocalModelChanged = useCallback(
    (ref: string) => {
      const doc = settingsRef.current;
      if (!doc || (doc.localLlm?.activeModelRef ?? '') === ref) return;
      setSettings({ ...doc, localLlm: { ...doc.localLlm, activeModelRef: ref } });
    },
    [setSettings],
  );

  const onSettingsSaved = useCallback(
    (doc: FileSettings) => {
      setSettings(doc);
      probe();
    },
    [probe, setSettings],
  );

  // --- chats and the stream manager
  const chatsReady = useStoreSelector(store, sel.chatsLoaded);
  const activeChatId = useStoreSelector(store, sel.activeChatIdOf);
  const activeWsId = useStoreSelector(store, sel.activeWorkspaceIdOf);
  const lists = useStoreSelector(store, sel.activeListsOf, sel.sameLists);
  const turnCount = useStoreSelector(store, sel.completedReplies);
  // The active chat's turns as a store of their own, for the chat view's parts to read;
  // looked up once for each tree, however many parts read them.
  const activeTurns = useMemo<ExternalStore<readonly ChatTurn[]>>(() => {
    let tree: ChatTree | null | undefined;
    let turns: readonly ChatTurn[] = [];
    return {
      subscribe: store.subscribe,
      getSnapshot: () => {
        const now = store.getSnapshot();
        if (now !== tree) {
          tree = now;
          turns = sel.turnsOf(now, activeChatId);
        }
        return turns;
      },
    };
  }, [store, activeChatId]);
  const streams = useChatStreams({ client, setChatTree, activeChatId });

  const setListFor = useCallback(
    (field: ops.ChatListField) => (list: string[]) =>
      setChatTree((t) => {
        const chat = ops.activeChat(t);
        return t && chat ? ops.setChatList(t, chat.id, field, list, nowIso()) : t;
      }),
    [setChatTree],
  );
  const setActiveSkills = useMemo(() => setListFor('skillIds'), [setListFor]);
  const setActiveAgents = useMemo(() => setListFor('agentIds'), [setListFor]);
  const setSystemIds = useMemo(() => setListFor('systemIds'), [setListFor]);
  const setConnectorIds = useMemo(() => setListFor('connectorIds'), [setListFor]);

  // Absent lists read as one shared empty list, so the views see stable props.
  const { skillIds: activeSkills, agentIds: activeAgents, connectorIds, systemIds } = lists;

  const workspaceHandlers = useMemo(
    () => ({
      onSelectWorkspace: (id: string) => setChatTree((t) => (t ? ops.selectWorkspace(t, id) : t)),
      onCreateWorkspace: () => setChatTree((t) => (t ? ops.createWorkspace(t, nowIso()) : t)),
      onRenameWorkspace: (id: string, name: string) =>
        setChatTree((t) => (t ? ops.renameWorkspace(t, id, name, nowIso()) : t)),
      onDeleteWorkspace: (id: string) => {
        const t = store.getSnapshot();
        if (!t) return;
        ops.deleteWorkspace(t, id).removedChatIds.forEach((chatId) => streams.dispose(chatId));
        setChatTree((cur) => {
          if (!cur) return cur;
          const next = ops.deleteWorkspace(cur, id).tree;
          return next.workspaces.length > 0 ? next : seedChatTree();
        });
      },
      onSelectChat: (id: string) => {
        setChatTree((t) => (t ? ops.selectChat(t, id) : t));
        setViewState('chat');
      },
      onCreateChat: () => {
        setChatTree((t) => (t ? ops.createChat(t, nowIso()) : t));
        setViewState('chat');
      },
      onRenameChat: (id: string, title: string) =>
        setChatTree((t) => (t ? ops.renameChat(t, id, title, nowIso()) : t)),
      onDeleteChat: (id: string) => {
        streams.dispose(id);
        setChatTree((t) => (t ? ops.deleteChat(t, id, nowIso()) : t));
      },
    }),
    [setChatTree, store, streams],
  );

  /** Flow page: a chat of the active workspace becomes active and the chat view opens. */
  const onOpenChat = useCallback(
    (chatId: string) => {
      const t = store.getSnapshot();
      if (!t || !ops.activeWorkspace(t)?.chats.some((c) => c.id === chatId)) {
        // A press that does nothing would look broken: say why instead.
        toast.push({
          variant: 'info',
          text: 'The chat of this run is not in the current workspace.',
        });
        return;
      }
      setChatTree((cur) => (cur ? ops.selectChat(cur, chatId) : cur));
      setViewState('chat');
    },
    [setChatTree, store, toast],
  );

  // Catalogues: they edit the active chat's attachment lists.
  const onToggleSkill = useCallback(
    (id: string) => setActiveSkills(ops.toggleId(activeSkills, id)),
    [activeSkills, setActiveSkills],
  );
  const onClearSkills = useCallback(() => setActiveSkills([]), [setActiveSkills]);
  const onToggleAgent = useCallback(
    (id: string) => {
      const adding = !activeAgents.includes(id);
      setActiveAgents(ops.toggleId(activeAgents, id));
      if (adding) setViewState('chat');
    },
    [activeAgents, setActiveAgents],
  );
  const onOpenChatView = useCallback(() => setViewState('chat'), []);
  const skillsProps = {
    activeSkills,
    onToggle: onToggleSkill,
    onClear: onClearSkills,
    onOpenChat: onOpenChatView,
  };
  const agentsProps = { activeAgents, onToggle: onToggleAgent };

  const onCodingRunActive = useCallback((run: CodingRunView) => {
    if (run.runId) setCodingRunId(run.runId);
  }, []);
  const busy = streams.busy(activeChatId);
  const { stop: stopChat } = streams;
  const stop = useCallback(() => stopChat(activeChatId), [stopChat, activeChatId]);

  // Everything the chat view takes, stable while none of it changes.
  const chatProps = useMemo(
    () => ({
      chatId: activeChatId,
      activeSkills,
      activeAgents,
      connectorIds,
      systemIds,
      setActiveSkills,
      setActiveAgents,
      setSystemIds,
      setConnectorIds,
      settings,
      setView,
      onCodingRunActive,
      onOpenSettings,
      turnsStore: activeTurns,
      setTurnsFor: streams.setTurnsFor,
      streamChat: streams.streamChat,
      busy,
      stop,
      onToggleAutoSkill,
      onLocalModelChanged,
    }),
    [
      activeChatId,
      activeSkills,
      activeAgents,
      connectorIds,
      systemIds,
      setActiveSkills,
      setActiveAgents,
      setSystemIds,
      setConnectorIds,
      settings,
      setView,
      onCodingRunActive,
      onOpenSettings,
      activeTurns,
      streams.setTurnsFor,
      streams.streamChat,
      busy,
      stop,
      onToggleAutoSkill,
      onLocalModelChanged,
    ],
  );

  const [updater, setUpdater] = useState<UseUpdaterResult | null>(null);

  // --- command palette
  const commands = useMemo<CommandItem[]>(() => {
    const goto = VIEWS.filter((v) => v !== 'coding-run' && viewAvailable(v, developerMode)).map(
      (v): CommandItem => ({
        id: `go-${v}`,
        label: `Go to ${VIEW_LABELS[v]}`,
        hint: 'Navigate',
        run: () => setView(v),
      }),
    );
    const extra: CommandItem[] = [
      { id: 'readiness', label: 'Check readiness again', hint: 'Status', run: probe },
    ];
    if (developerMode) {
      extra.push({
        id: 'console',
        label: 'Toggle debug console',
        hint: 'Developer',
        run: () => setConsoleOpen((o) => !o),
      });
    }
    return [...goto, ...extra];
  }, [developerMode, probe, setView]);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if ((e.metaKey || e.ctrlKey) && !e.altKey && e.key.toLowerCase() === 'k') {
        e.preventDefault();
        setCommandsOpen((o) => !o);
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const openCommands = useCallback(() => setCommandsOpen(true), []);
  const closeCommands = useCallback(() => setCommandsOpen(false), []);
  const toggleConsole = useCallback(() => setConsoleOpen((o) => !o), []);
  const persona = personas.find((p) => p.id === engine?.personaId);
  const status = useMemo(
    () => (
      <ErrorBoundary label="Status controls">
        <StatusControls
          engine={engine}
          readiness={readiness}
          persona={persona}
          onProbe={probe}
          onOpenSettings={onOpenSettings}
        />
      </ErrorBoundary>
    ),
    [engine, readiness, persona, probe, onOpenSettings],
  );
  const workspaces = useMemo(
    () =>
      chatsReady && activeWsId ? (
        <ErrorBoundary label="Workspaces">
          <LiveWorkspacePanel
            store={store}
            activeWorkspaceId={activeWsId}
            activeChatId={activeChatId}
            {...workspaceHandlers}
            isChatStreaming={streams.busy}
            hasChatNewActivity={streams.hasNewActivity}
            onChatSeen={streams.markSeen}
          />
        </ErrorBoundary>
      ) : undefined,
    [chatsReady, activeWsId, activeChatId, store, workspaceHandlers, streams],
  );

  if (phase.status === 'failed')
    return <BootFailure message={phase.message} noBridge={phase.noBridge} onRetry={retry} />;
  if (!frameVisible(phase)) return <Splash />;

  // One place per view: each line is replaced by the real view when it lands.
  const renderView = (v: View) => {
    switch (v) {
      case 'chat':
        if (chatsError !== null)
          return <ChatsUnavailable message={chatsError} onRetry={retryChats} />;
        if (!chatsReady) return <Splash text="Loading chats…" />;
        return (
          <>
            {activeChatId && <ChatView key={activeChatId} client={client} {...chatProps} />}
            <SessionNotesPanel client={client} chatId={activeChatId} turnCount={turnCount} />
          </>
        );
      case 'skills':
        return <SkillsView client={client} {...skillsProps} />;
      case 'agents':
        return <AgentsView client={client} {...agentsProps} />;
      case 'mind':
        return <MindView client={client} settings={settings} />;
      case 'projects':
        return <ProjectsView client={client} onCodingRunActive={onCodingRunActive} />;
      case 'dashboards':
        return <DashboardsView client={client} theme={settings?.ui?.theme} />;
      case 'flow':
        return <FlowPage client={client} onOpenChat={onOpenChat} theme={settings?.ui?.theme} />;
      case 'connectors':
        return <ConnectorsView client={client} onOpenSettings={onOpenConnectorSettings} />;
      case 'settings':
        return (
          <SettingsView
            client={client}
            updater={updater}
            section={settingsSection}
            setSection={setSettingsSection}
            onSaved={onSettingsSaved}
            onConnected={reloadAll}
          />
        );
      case 'dev':
        return <DeveloperView client={client} scopes={persona?.scopes} />;
      case 'coding-run':
        return (
          <CodingRunView
            client={client}
            startProjectId={flags.codingRun ? DEMO_CODING_PROJECT : undefined}
            onOpenLog={setCodingRunId}
          />
        );
      default: {
        const never: never = v;
        return never;
      }
    }
  };

  return (
    <div className="app" data-view={view}>
      <a className="skip-link" href="#main-view">
        Skip to content
      </a>
      <ErrorBoundary label="Top bar">
        <TopBar
          title={VIEW_LABELS[view]}
          onOpenCommands={openCommands}
          onToggleConsole={developerMode ? toggleConsole : undefined}
          consoleOpen={consoleOpen}
          status={status}
        />
      </ErrorBoundary>
      <ChatSaveNotice saver={saver} />
      {bridgeGone && (
        <div className="banner banner--alert" role="alert">
          The local bridge has shut down. Restart tovi to continue.
        </div>
      )}
      {hasUpdater ? (
        <OnDemand
          label="Updates"
          fallback={<div className="update-banner-slot" aria-live="polite" />}
        >
          <UpdaterHost onChange={setUpdater} />
        </OnDemand>
      ) : (
        <div className="update-banner-slot" aria-live="polite" />
      )}
      <div className="app__body">
        <ErrorBoundary label="Side navigation">
          <SideNav
            view={view}
            onSelect={setView}
            developerMode={developerMode}
            version={version}
            workspaces={workspaces}
          />
        </ErrorBoundary>
        <main id="main-view" className="app__main" tabIndex={-1}>
          <ErrorBoundary label={VIEW_LABELS[view]} resetKey={`${view}:${activeChatId}`}>
            <Suspense fallback={<Splash text={`Loading ${VIEW_LABELS[view]}…`} />}>
              {renderView(view)}
            </Suspense>
          </ErrorBoundary>
        </main>
      </div>
      {developerMode && consoleOpen && (
        <Suspense fallback={null}>
          <DebugConsole client={client} onClose={() => setConsoleOpen(false)} />
        </Suspense>
      )}
      {codingRunId !== null && (
        <Suspense fallback={null}>
          <RunLogDrawer
            client={client}
            runId={codingRunId}
            onSelectRun={setCodingRunId}
            onClose={() => setCodingRunId(null)}
          />
        </Suspense>
      )}
      {commandsOpen && (
        <OnDemand label="Command palette">
          <CommandMenu open onClose={closeCommands} commands={commands} />
        </OnDemand>
      )}
    </div>
  );
}

type LiveWorkspacePanelProps = Omit<WorkspacePanelProps, 'tree'> & {
  store: ExternalStore<ChatTree | null>;
};

/** The workspace panel on its own slice: a reply streaming into the newest chat leaves it alone. */
const LiveWorkspacePanel = memo(function LiveWorkspacePanel({
  store,
  ...rest
}: LiveWorkspacePanelProps) {
  const tree = useStoreSelector(store, sel.wholeTree, sel.samePanelTree);
  return tree ? <WorkspacePanel tree={tree} {...rest} /> : null;
});

function ChatsUnavailable({ message, onRetry }: { message: string; onRetry: () => void }) {
  return (
    <section className="view view--chat" aria-labelledby="chats-unavailable">
      <h2 id="chats-unavailable" className="view__title">
        Chats could not be loaded
      </h2>
      <p role="alert" className="view__error">
        {message}
      </p>
      <p className="view__note">Your chat history is left untouched on the bridge.</p>
      <button type="button" className="btn btn--primary" onClick={onRetry}>
        Try again
      </button>
    </section>
  );
}

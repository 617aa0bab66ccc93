import {
  lazy,
  memo,
  Suspense,
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  type CSSProperties,
} from 'react';
import {
  activeProvider,
  autoSkillEnabled,
  qbrConnectableSAPSystems,
  type Attachment,
  type AutoActivatedSkill,
  type AutoSkillSkip,
  type ChatAttachment,
  type ChatEvent,
  type ChatRequest,
  type ChatTurn,
  type Client,
  type CodingRunView,
  type FileSettings,
  type InviteProposal,
} from '../api';
import { isNearBottom, resolveSystemLabel, rid } from '../appHelpers';
import { calibrateRatio, estimateTokens } from '../contextTokens';
import type { View } from '../frame/views';
import { useOptionalToast, useStoreSelector, ValueStore } from '../kit';
import { hasNativeBridge } from '../native';
import type { ImageTurn } from '../screenshotChat';
import { providerConfigured, type SettingsSection } from '../settings';
import { useScreenshotCapture } from '../useScreenshotCapture';
import { nextDismissal, type Dismissal } from './panes/previewDismissal';
import { usePaneExit } from './panes/usePaneExit';
import { usePreviewFocus } from './panes/usePreviewFocus';
import { injectThemeTokens, PREVIEW_MIN_WIDTH, splitColumnMax, useColumnResize } from './report';
import { compactChatHistory, runReplyStream } from './streams';
import { ChatStart } from './transcript';
import { ChatHead, type MindStatus } from './view/ChatHead';
import { DraftComposer } from './view/DraftComposer';
import { gaugeInputs } from './view/gauge';
import {
  anyTurns,
  ChatTranscript,
  lastAssistantText as lastAssistantTextOf,
  latestReport,
  sameReport,
  useFollowBottom,
  useTurnsStore,
  type TurnsStore,
} from './view/liveTurns';
import { buildModelMenu, modelChange, validOverride } from './view/modelMenu';
import { resolveAttachmentOcr } from './view/ocr';
import {
  approvedPlanMessage,
  buildChatRequest,
  historyFrom,
  pendingAssistantTurn,
  planPending as hasPendingPlan,
  regenerateCut,
  sentAttachments,
  toChatAttachment,
  toggleId,
  userTurn,
  withId,
  type TextMessage,
} from './view/request';
import { attachedSystemIds, chatSystems as offeredSystems, noConnectedHint } from './view/systems';
import {
  useAttachedRecords,
  useCatalogues,
  useConnectedSystems,
  useLocalModelOptions,
} from './view/useChatLoads';
import './chat.css';
import './view/chat.css';

type TurnsUpdate = ChatTurn[] | ((prev: ChatTurn[]) => ChatTurn[]);

export interface ChatViewProps {
  client: Client;
  chatId: string;
  activeSkills: string[];
  setActiveSkills: (ids: string[]) => void;
  activeAgents: string[];
  setActiveAgents: (ids: string[]) => void;
  settings: FileSettings | null;
  setView: (view: View) => void;
  onCodingRunActive?: (view: CodingRunView) => void;
  onOpenSettings: (section?: SettingsSection) => void;
  /** The chat's turns as a store, so each part reads only what it shows. */
  turnsStore?: TurnsStore;
  /** The turns as a plain list, for a caller without a store. */
  turns?: ChatTurn[];
  setTurnsFor: (chatId: string) => (next: TurnsUpdate) => void;
  streamChat: (
    chatId: string,
    request: ChatRequest,
    onEvent: (e: ChatEvent) => void,
  ) => Promise<string>;
  busy: boolean;
  stop: () => void;
  systemIds: string[];
  setSystemIds: (ids: string[]) => void;
  connectorIds: string[];
  setConnectorIds: (ids: string[]) => void;
  onToggleAutoSkill: (on: boolean) => void;
  /** The bridge took a new local model (empty: none); it is a setting for every chat. */
  onLocalModelChanged?: (ref: string) => void;
}

/** A composer chip; `key` tells chips apart while their text is replaced by extraction. */
type Chip = Attachment & { key: string };

interface ReplyOverrides {
  skillIds?: string[];
  agentIds?: string[];
  skipAutoAttach?: boolean;
}

const SPEC_MIN_WIDTH = 360;
let chipSeq = 0;
const chipKey = () => `chip-${++chipSeq}`;

const withoutPlan = (t: ChatTurn): ChatTurn => {
  if (!t.plan) return t;
  const next = { ...t };
  delete next.plan;
  return next;
};

/** What is left in the composer after a send: only what was typed while the send waited. */
export function draftAfterSend(draft: string, sent: string): string {
  if (draft === sent) return '';
  if (draft.startsWith(sent)) return draft.slice(sent.length).replace(/^\s+/, '');
  return draft;
}

const noText = () => '';

// The side panes and the dashboard dialog load on first use: most chats never open them.
const ReportPane = lazy(() => import('./panes/SidePanes').then((m) => ({ default: m.ReportPane })));
const BuildPane = lazy(() => import('./panes/SidePanes').then((m) => ({ default: m.BuildPane })));
const SaveDashboardDialog = lazy(() =>
  import('../knowledge').then((m) => ({ default: m.SaveDashboardDialog })),
);

/**
 * The surface of one chat: head, transcript, composer and the side panes. A reply
 * streaming into the chat re-renders only its turn and the context gauge; a key in
 * the composer only the composer.
 */
export const ChatView = memo(function ChatView(props: ChatViewProps) {
  const { client, chatId, settings, busy } = props;
  const toast = useOptionalToast();
  const turnsStore = useTurnsStore(props.turnsStore, props.turns);
  const turnsNow = turnsStore.getSnapshot;

  // ---- view-local state
  const [draftStore] = useState(() => new ValueStore(''));
  const setDraft = draftStore.set;
  const [chips, setChips] = useState<Chip[]>([]);
  const [uploadError, setUploadError] = useState<string | null>(null);
  const [savingMind, setSavingMind] = useState(false);
  const [mindStatus, setMindStatus] = useState<MindStatus | null>(null);
  const [liveStatus, setLiveStatus] = useState('');
  const [override, setOverride] = useState('');
  const settingsLocalRef = settings?.localLlm?.activeModelRef ?? '';
  const [localRef, setLocalRef] = useState(settingsLocalRef);
  const [ratio, setRatio] = useState(1);
  const [buildMode, setBuildModeState] = useState(false);
  const [projectId, setProjectIdState] = useState('');
  const [planMode, setPlanModeState] = useState(false);
  const [webSearch, setWebSearchState] = useState(false);
  const [dismissal, setDismissal] = useState<Dismissal>({ dismissed: false, last: null });
  const [snapshot, setSnapshot] = useState<{ title: string; html: string } | null>(null);
  // Mounted from its first opening on, so that it closes as a dialog does.
  const [dashboardDialogUsed, setDashboardDialogUsed] = useState(false);
  if (snapshot !== null && !dashboardDialogUsed) setDashboardDialogUsed(true);
  const [splitWidth, setSplitWidth] = useState(() =>
    typeof window === 'undefined' ? 1280 : window.innerWidth,
  );
  const [autoSkill, setAutoSkill] = useState<AutoActivatedSkill | null>(null);
  const [autoSkillSkip, setAutoSkillSkip] = useState<AutoSkillSkip | null>(null);
  const [compacting, setCompacting] = useState(false);

  const textareaRef = useRef<HTMLTextAreaElement>(null);
  const fileInputRef = useRef<HTMLInputElement>(null);
  const scrollRef = useRef<HTMLDivElement>(null);
  const contentRef = useRef<HTMLDivElement>(null);
  const rootRef = useRef<HTMLElement>(null);
  const follow = useRef(true);
  const sending = useRef(false);
  // The guard above, for rendering: while set, neither regenerate nor a second send is offered.
  const [sendPending, setSendPending] = useState(false);
  const guard = useCallback((on: boolean) => {
    sending.current = on;
    if (mounted.current) setSendPending(on);
  }, []);
  const sendBasis = useRef(0);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  useEffect(() => setLocalRef(settingsLocalRef), [settingsLocalRef]);

  // ---- derived values: slices of the turns that change rarely while a reply streams
  const hasTurns = useStoreSelector(turnsStore, anyTurns);
  const pendingPlan = useStoreSelector(turnsStore, hasPendingPlan);
  const report = useStoreSelector(turnsStore, latestReport, sameReport);
  const provider = activeProvider(settings);
  const llmReady = providerConfigured(provider);
  const connectable = useMemo(() => qbrConnectableSAPSystems(settings?.sap), [settings?.sap]);
  const status = useConnectedSystems(client, connectable);
  const systems = useMemo(
    () => offeredSystems(connectable, status.connected, status.loaded),
    [connectable, status],
  );
  const attachedIds = useMemo(
    () => attachedSystemIds(props.systemIds, systems),
    [props.systemIds, systems],
  );
  const catalogues = useCatalogues(client);
  const localOptions = useLocalModelOptions(client, settings?.models);
  const records = useAttachedRecords(client, props.activeSkills, props.activeAgents);
  const validModel = validOverride(provider, override);
  const autoOn = autoSkillEnabled(settings);
  const setTurns = props.setTurnsFor(chatId);

  // Every request is built from the values the user last set, never an older render's.
  const live = useRef({
    props,
    chips,
    validModel,
    attachedIds,
    planMode,
    webSearch,
    buildMode,
    projectId,
    autoSkill,
    autoOn,
    llmReady,
    pendingPlan,
  });
  live.current = {
    ...live.current,
    props,
    chips,
    validModel,
    attachedIds,
    autoSkill,
    autoOn,
    llmReady,
    pendingPlan,
  };
  // Toggles write through at once so a send in the same tick sees them.
  const setPlanMode = useCallback((on: boolean) => {
    live.current.planMode = on;
    setPlanModeState(on);
  }, []);
  const setWebSearch = useCallback((on: boolean) => {
    live.current.webSearch = on;
    setWebSearchState(on);
  }, []);
  const setBuildMode = useCallback((on: boolean) => {
    live.current.buildMode = on;
    setBuildModeState(on);
  }, []);
  const setProjectId = useCallback((id: string) => {
    live.current.projectId = id;
    setProjectIdState(id);
  }, []);
  const setChipsNow = useCallback((update: (prev: Chip[]) => Chip[]) => {
    setChips((prev) => {
      const next = update(prev);
      live.current.chips = next;
      return next;
    });
  }, []);

  // ---- linked project
  useEffect(() => {
    if (!chatId) return;
    let on = true;
    client.getActiveProject(chatId).then(
      (r) => {
        if (!on || !r?.projectId) return;
        setProjectId(r.projectId);
        setBuildMode(true);
      },
      () => {},
    );
    return () => {
      on = false;
    };
  }, [client, chatId, setBuildMode, setProjectId]);

  // ---- auto-skill chips: the preference off or an explicit attach clears them
  useEffect(() => {
    if (autoOn) return;
    setAutoSkill(null);
    setAutoSkillSkip(null);
  }, [autoOn]);

  // ---- the reply runner
  const runReply = useCallback(
    async (
      messages: TextMessage[],
      attachments: ChatAttachment[],
      turnId: string,
      model: string,
      systemIds: readonly string[],
      plan: boolean,
      overrides: ReplyOverrides = {},
    ) => {
      const L = live.current;
      sendBasis.current = estimateTokens(messages);
      const skillIds = overrides.skillIds ?? L.props.activeSkills;
      const agentIds = overrides.agentIds ?? L.props.activeAgents;
      const request = buildChatRequest({
        chatId: L.props.chatId,
        messages,
        attachments,
        model,
        systemIds,
        planMode: plan,
        skillIds,
        agentIds,
        skipAutoAttach: overrides.skipAutoAttach,
        autoSkillOn: L.autoOn,
        autoActivatedSkillId: L.autoSkill?.id,
        connectorIds: L.props.connectorIds,
        buildMode: L.buildMode,
        projectId: L.projectId,
        webSearch: L.webSearch,
      });
      const explicit = (request.skillIds?.length ?? 0) > 0 || (request.agentIds?.length ?? 0) > 0;
      const basis = sendBasis.current;
      await runReplyStream(
        { streamChat: L.props.streamChat, setTurnsFor: L.props.setTurnsFor },
        L.props.chatId,
        turnId,
        request,
        {
          notify: toast ? (t) => toast.push(t) : undefined,
          view: () =>
            mounted.current
              ? {
                  onMeta: (e) => {
                    const use = !explicit && live.current.autoOn;
                    setAutoSkill(use ? (e.autoActivatedSkill ?? null) : null);
                    setAutoSkillSkip(use ? (e.autoSkillSkip ?? null) : null);
                  },
                  onPromptEstimate: (e) => {
                    if (basis > 0) setRatio(calibrateRatio(e.tokens, basis));
                  },
                  announce: setLiveStatus,
                }
              : null,
        },
      );
    },
    [toast],
  );

  // ---- actions
  const send = useCallback(async () => {
    const L = live.current;
    const raw = draftStore.getSnapshot();
    const text = raw.trim();
    const sent = L.chips;
    if ((text === '' && sent.length === 0) || L.props.busy) return;
    if (L.pendingPlan) return;
    if (!L.llmReady) {
      L.props.onOpenSettings();
      return;
    }
    if (sending.current) return;
    guard(true);
    try {
      const read = await Promise.all(sent.map((c) => resolveAttachmentOcr(client, c)));
      // A chip removed during the wait is not sent: the chips shown are the chips sent.
      const kept = new Set(live.current.chips.map((c) => c.key));
      const resolved = read.filter((_, i) => kept.has(sent[i]!.key));
      if (text === '' && resolved.length === 0) return;
      const u = userTurn(rid(), text, resolved);
      const a = pendingAssistantTurn(rid());
      const before = turnsNow();
      follow.current = true;
      setLiveStatus('');
      live.current.props.setTurnsFor(live.current.props.chatId)((prev) => [...prev, u, a]);
      // Only what was sent leaves the composer: later typing and later files stay.
      const sentKeys = new Set(sent.map((c) => c.key));
      setChipsNow((prev) => prev.filter((c) => !sentKeys.has(c.key)));
      setDraft((d) => draftAfterSend(d, raw));
      const M = live.current;
      await runReply(
        historyFrom([...before, u]),
        resolved.map(toChatAttachment),
        a.id,
        M.validModel,
        M.attachedIds,
        M.planMode,
      );
    } finally {
      guard(false);
    }
  }, [client, draftStore, guard, runReply, setChipsNow, setDraft, turnsNow]);

  const regenerate = useCallback(() => {
    const L = live.current;
    if (L.props.busy || sending.current) return;
    const turns = turnsNow();
    const cut = regenerateCut(turns);
    if (cut === null) return;
    const kept = turns.slice(0, cut + 1);
    // The user turn goes again as it was sent, its files included.
    const history = historyFrom(kept);
    const files = sentAttachments(kept[cut]!);
    if (history.length === 0 && files.length === 0) return;
    const a = pendingAssistantTurn(rid());
    // The pressed control goes away with the reply it belongs to: focus moves
    // to the transcript, where the new reply arrives, instead of to nowhere.
    const active = document.activeElement;
    if (active instanceof HTMLElement && active.closest('.turn__regenerate')) {
      scrollRef.current
        ?.querySelector<HTMLElement>('[role="list"][aria-label="Chat transcript"]')
        ?.focus({ preventScroll: true });
    }
    follow.current = true;
    setLiveStatus('');
    setTurns([...kept, a]);
    void runReply(history, files, a.id, L.validModel, L.attachedIds, L.planMode);
  }, [runReply, setTurns, turnsNow]);

  const approvePlan = useCallback(
    async (turnId: string, approved: string) => {
      const L = live.current;
      if (L.props.busy || sending.current) return;
      guard(true);
      try {
        setPlanMode(false);
        const u = userTurn(rid(), approvedPlanMessage(approved), []);
        const a = pendingAssistantTurn(rid());
        const base = turnsNow().map((t) => (t.id === turnId ? withoutPlan(t) : t));
        follow.current = true;
        setLiveStatus('');
        setTurns((prev) => [...prev.map((t) => (t.id === turnId ? withoutPlan(t) : t)), u, a]);
        await runReply(historyFrom([...base, u]), [], a.id, L.validModel, L.attachedIds, false);
      } finally {
        guard(false);
      }
    },
    [guard, runReply, setPlanMode, setTurns, turnsNow],
  );

  const cancelPlan = useCallback(
    (turnId: string) => {
      setTurns((prev) =>
        prev.map((t) => (t.id === turnId ? { ...withoutPlan(t), stopped: true } : t)),
      );
      setLiveStatus('Plan cancelled.');
    },
    [setTurns],
  );

  const answerInvite = useCallback(
    async (turnId: string, proposal: InviteProposal | null) => {
      const L = live.current;
      if (L.props.busy || sending.current) return;
      guard(true);
      try {
        let overrides: ReplyOverrides = { skipAutoAttach: true };
        if (proposal) {
          // An explicit attach wins over the automatic choice.
          setAutoSkill(null);
          setAutoSkillSkip(null);
          if (proposal.kind === 'agent') {
            const next = withId(L.props.activeAgents, proposal.id);
            L.props.setActiveAgents(next);
            overrides = { agentIds: next };
          } else {
            const next = withId(L.props.activeSkills, proposal.id);
            L.props.setActiveSkills(next);
            overrides = { skillIds: next };
          }
        }
        const remaining = turnsNow().filter((t) => t.id !== turnId);
        const a = pendingAssistantTurn(rid());
        follow.current = true;
        setLiveStatus('');
        setTurns((prev) => [...prev.filter((t) => t.id !== turnId), a]);
        await runReply(
          historyFrom(remaining),
          [],
          a.id,
          L.validModel,
          L.attachedIds,
          false,
          overrides,
        );
      } finally {
        guard(false);
      }
    },
    [guard, runReply, setTurns, turnsNow],
  );
  const acceptInvite = useCallback(
    (turnId: string, proposal: InviteProposal) => void answerInvite(turnId, proposal),
    [answerInvite],
  );
  const dismissInvite = useCallback(
    (turnId: string) => void answerInvite(turnId, null),
    [answerInvite],
  );
  const onApprovePlan = useCallback(
    (turnId: string, text: string) => void approvePlan(turnId, text),
    [approvePlan],
  );

  // ---- attachments
  const onPickFiles = useCallback(
    async (files: FileList | File[] | null) => {
      const list = files ? Array.from(files) : [];
      if (list.length === 0) return;
      setUploadError(null);
      const collected: Chip[] = [];
      for (const f of list) {
        try {
          collected.push({ ...(await client.uploadFile(f)), key: chipKey() });
        } catch (e) {
          if (mounted.current)
            setUploadError(`upload failed: ${e instanceof Error ? e.message : String(e)}`);
        }
      }
      if (!mounted.current || collected.length === 0) return;
      setChipsNow((prev) => [...prev, ...collected]);
      for (const c of collected) {
        if (!c.ocrPending || !c.id) continue;
        void resolveAttachmentOcr(client, c).then((done) => {
          if (!mounted.current) return;
          setChipsNow((prev) => prev.map((x) => (x.key === c.key ? { ...done, key: c.key } : x)));
        });
      }
    },
    [client, setChipsNow],
  );

  // ---- screenshot arrival (the same two operations for the whole mount)
  const prefillFromScreenshot = useCallback(
    (turn: ImageTurn) => {
      const first = turn.attachments[0];
      if (first)
        setChipsNow((prev) => [
          ...prev,
          { id: first.id, name: first.name, mime: 'image/png', key: chipKey() },
        ]);
      setDraft(turn.messages[0]?.content ?? '');
    },
    [setChipsNow, setDraft],
  );
  const focusComposer = useCallback(() => textareaRef.current?.focus(), []);
  const [nativeBridge] = useState(hasNativeBridge);
  useScreenshotCapture({
    client,
    send: prefillFromScreenshot,
    focusComposer,
    enabled: nativeBridge,
  });

  // ---- model menu
  const model = buildModelMenu(provider, localOptions, override, localRef);
  // The local model is the bridge's, shared by every chat: the root learns of each change so
  // that the next chat's menu shows it too; a refused change goes back to what the bridge has.
  const switchLocal = (ref: string) => {
    const before = localRef;
    setLocalRef(ref);
    client.setActiveLocalLlm(ref).then(
      () => live.current.props.onLocalModelChanged?.(ref),
      (e: unknown) => {
        if (!mounted.current) return;
        setLocalRef(before);
        toast?.push({
          variant: 'error',
          text: `Could not switch the model: ${e instanceof Error ? e.message : String(e)}`,
        });
      },
    );
  };
  const onModelChange = (value: string) => {
    const c = modelChange(value, localRef);
    if (c.kind === 'local') {
      switchLocal(c.ref);
      setOverride('');
      return;
    }
    if (c.clearLocal) switchLocal('');
    setOverride(c.model);
  };

  // ---- context gauge: drawn live by the composer; the figures here are read on demand
  const providerModel = provider?.model ?? '';
  const gaugeSettings = useMemo(
    () => ({ override: validModel, localRef, providerModel, ratio }),
    [validModel, localRef, providerModel, ratio],
  );
  const gaugeNow = useCallback(
    () =>
      gaugeInputs({
        turns: turnsNow(),
        draft: draftStore.getSnapshot(),
        attachments: live.current.chips,
        ...gaugeSettings,
      }),
    [draftStore, gaugeSettings, turnsNow],
  );

  const onCompactNow = useCallback(async () => {
    const L = live.current;
    if (L.props.busy || sending.current || compacting) return;
    const before = turnsNow();
    const gauge = gaugeNow();
    const history = historyFrom(before);
    if (history.length === 0) return;
    setCompacting(true);
    try {
      const out = await compactChatHistory(client, history, {
        model: gauge.modelId,
        contextWindow: gauge.window,
      });
      if (out.kind === 'empty') return;
      if (out.kind === 'replaced') {
        let applied = false;
        // Only when nothing moved meanwhile: a reply or an edit since then would be lost.
        live.current.props.setTurnsFor(L.props.chatId)((prev) => {
          if (prev !== before) return prev;
          applied = true;
          return out.turns;
        });
        if (!applied) {
          toast?.push({
            variant: 'warn',
            text: 'The conversation changed while compacting — nothing was replaced.',
          });
          return;
        }
      }
      toast?.push(out.toast);
    } finally {
      if (mounted.current) setCompacting(false);
    }
  }, [client, compacting, gaugeNow, toast, turnsNow]);

  // ---- save to mind
  const saveToMind = async () => {
    const turns = turnsNow();
    if (!chatId || savingMind || turns.length === 0) return;
    setSavingMind(true);
    setMindStatus(null);
    const msgs = turns
      .filter((t) => (t.role === 'user' || t.role === 'assistant') && t.content.trim() !== '')
      .map((t) => ({ role: t.role, content: t.content }));
    try {
      const r = await client.summarizeMind(chatId, msgs);
      if (!mounted.current) return;
      setMindStatus(
        r.ok
          ? { kind: 'ok', text: 'Saved to Mind — recall it later by asking the assistant.' }
          : { kind: 'error', text: r.error || 'Could not summarize this chat.' },
      );
    } catch (e) {
      if (mounted.current)
        setMindStatus({
          kind: 'error',
          text: (e instanceof Error && e.message) || 'Mind unavailable.',
        });
    } finally {
      if (mounted.current) setSavingMind(false);
    }
  };

  // ---- catalogue toggles
  const clearAuto = () => {
    setAutoSkill(null);
    setAutoSkillSkip(null);
  };
  const onToggleSkill = (id: string) => {
    const next = toggleId(live.current.props.activeSkills, id);
    live.current.props = { ...live.current.props, activeSkills: next };
    props.setActiveSkills(next);
    if (next.includes(id)) clearAuto();
  };
  const onToggleAgent = (id: string) => {
    const next = toggleId(live.current.props.activeAgents, id);
    live.current.props = { ...live.current.props, activeAgents: next };
    props.setActiveAgents(next);
    if (next.includes(id)) clearAuto();
  };
  const onToggleConnector = (id: string) => {
    const next = toggleId(live.current.props.connectorIds, id);
    live.current.props = { ...live.current.props, connectorIds: next };
    props.setConnectorIds(next);
  };
  const onConnectorIdsChange = (ids: string[]) => {
    live.current.props = { ...live.current.props, connectorIds: ids };
    props.setConnectorIds(ids);
  };

  // ---- transcript following
  useFollowBottom(turnsStore, scrollRef, contentRef, follow);

  // ---- side panes
  useEffect(() => {
    const el = rootRef.current;
    if (!el || typeof ResizeObserver === 'undefined') return;
    const ro = new ResizeObserver((entries) => {
      const w = entries[0]?.contentRect.width ?? 0;
      if (w > 0) setSplitWidth(w);
    });
    ro.observe(el);
    return () => ro.disconnect();
  }, []);
  const nd = nextDismissal(dismissal, report);
  if (nd !== dismissal) setDismissal(nd);
  const previewOpen = !!report && !nd.dismissed;
  const previewFocus = usePreviewFocus(previewOpen);
  const themeId = settings?.ui?.theme ?? '';
  const themedHtml = useMemo(
    () => (report ? injectThemeTokens(report.html, themeId) : ''),
    [report, themeId],
  );
  const paneMax = splitColumnMax(splitWidth);
  const previewResize = useColumnResize({
    storageKey: 'tovi.previewWidth',
    min: PREVIEW_MIN_WIDTH,
    max: paneMax,
    label: 'Resize preview',
  });
  const specResize = useColumnResize({
    storageKey: 'tovi.specWidth',
    initial: 460,
    min: SPEC_MIN_WIDTH,
    max: paneMax,
    label: 'Resize specification',
  });
  const pane = usePaneExit(buildMode);
  // The specification pane reads the latest reply; nothing else re-renders with it.
  const lastAssistantText = useStoreSelector(
    turnsStore,
    pane.mounted ? lastAssistantTextOf : noText,
  );

  const saveDashboard = async ({ name, description }: { name: string; description: string }) => {
    if (!snapshot) return;
    const saved = await client.saveDashboard({
      name,
      description,
      title: snapshot.title,
      html: snapshot.html,
    });
    toast?.push({ variant: 'success', text: `Saved “${saved.name}” to Dashboards` });
    props.setView('dashboards');
  };

  const backToProjects = () => {
    setProjectId('');
    client.setActiveProject({ chatId, projectId: '' }).catch(() => {});
  };

  const layout = previewOpen ? 'preview' : buildMode ? 'build' : 'plain';
  const style: Record<string, string> = {};
  if (previewOpen) style['--preview-width'] = `${previewResize.width}px`;
  else if (pane.mounted) style['--spec-width'] = `${specResize.width}px`;

  const systemLabelForId = useCallback((id?: string) => resolveSystemLabel(systems, id), [systems]);
  const webSearchAvailable =
    !!settings?.webSearch?.enabled && (settings.webSearch.providers ?? []).length > 0;
  const firstAttachedSystem = attachedIds[0];

  return (
    <section
      ref={rootRef}
      className={`chat-view chat-view--${layout}`}
      aria-label="assistant chat"
      style={style as CSSProperties}
    >
      <a className="skip-link" href="#composer-input">
        Skip to composer
      </a>
      <div className="chat-view__main">
        <ChatHead
          buildMode={buildMode}
          onBuildMode={setBuildMode}
          showPreviewButton={!!report && nd.dismissed}
          onReopenPreview={() => {
            previewFocus.markToggle();
            setDismissal({ ...nd, dismissed: false });
          }}
          previewButtonRef={previewFocus.reopenButtonRef}
          canSaveToMind={hasTurns}
          savingMind={savingMind}
          mindStatus={mindStatus}
          onSaveToMind={() => void saveToMind()}
        />
        {uploadError && (
          <div className="banner banner--alert" role="alert">
            {uploadError}
          </div>
        )}
        <div className="chat-view__transcript-box">
          <div
            ref={scrollRef}
            className="chat-view__transcript"
            onScroll={(e) => {
              follow.current = isNearBottom(e.currentTarget);
            }}
          >
            <div ref={contentRef}>
              {!hasTurns ? (
                <ChatStart
                  onStarter={setDraft}
                  skill={records.skills[0] ?? null}
                  agent={records.firstAgent}
                  systemLabel={
                    firstAttachedSystem ? resolveSystemLabel(systems, firstAttachedSystem) : ''
                  }
                  projectId={projectId}
                />
              ) : (
                <ChatTranscript
                  store={turnsStore}
                  scrollRef={scrollRef}
                  busy={busy || sendPending}
                  systemLabelForId={systemLabelForId}
                  onRegenerate={regenerate}
                  onApprovePlan={onApprovePlan}
                  onCancelPlan={cancelPlan}
                  onAcceptInvite={acceptInvite}
                  onDismissInvite={dismissInvite}
                />
              )}
            </div>
          </div>
        </div>
        <div className="visually-hidden" role="status" aria-live="polite">
          {liveStatus}
        </div>
        <DraftComposer
          draft={draftStore}
          turnsStore={turnsStore}
          gauge={gaugeSettings}
          pendingPlan={pendingPlan}
          sendPending={sendPending}
          textareaRef={textareaRef}
          fileInputRef={fileInputRef}
          placeholder={
            llmReady
              ? 'Ask anything about this SAP system…'
              : 'Configure your LLM provider in Settings to start chatting…'
          }
          llmReady={llmReady}
          busy={busy}
          onSend={() => void send()}
          onStop={props.stop}
          attachments={chips}
          onRemoveAttachment={(i) => setChipsNow((prev) => prev.filter((_, j) => j !== i))}
          onPickFiles={(f) => void onPickFiles(f)}
          addMenu={{
            skills: catalogues.skills,
            agents: catalogues.agents,
            connectors: catalogues.connectors,
            selectedSkillIds: props.activeSkills,
            selectedAgentIds: props.activeAgents,
            selectedConnectorIds: props.connectorIds,
            onToggleSkill,
            onToggleAgent,
            onToggleConnector,
          }}
          attachedSkills={catalogues.skills
            .filter((s) => props.activeSkills.includes(s.id))
            .map((s) => ({ id: s.id, title: s.title, icon: s.icon }))}
          attachedAgents={catalogues.agents
            .filter((a) => props.activeAgents.includes(a.id))
            .map((a) => ({ id: a.id, title: a.title, icon: a.icon, persona: a.persona }))}
          systems={systems}
          selectedSystemIds={attachedIds}
          onSystemIdsChange={props.setSystemIds}
          onConnectorIdsChange={onConnectorIdsChange}
          onAddSystem={() => props.onOpenSettings('sap')}
          noConnectedSystemHint={noConnectedHint(connectable, systems)}
          autoSkill={autoSkill}
          onClearAutoSkill={() => setAutoSkill(null)}
          autoSkillSkip={autoSkillSkip}
          onDismissAutoSkillSkip={() => setAutoSkillSkip(null)}
          planMode={planMode}
          onPlanModeChange={setPlanMode}
          webSearch={webSearch}
          onWebSearchChange={setWebSearch}
          webSearchAvailable={webSearchAvailable}
          autoSkillEnabled={autoOn}
          onToggleAutoSkill={props.onToggleAutoSkill}
          model={{ ...model, onChange: onModelChange }}
          onCompactNow={() => void onCompactNow()}
          compactDisabled={busy || compacting}
        />
      </div>
      <Suspense fallback={null}>
        {previewOpen && report && (
          <ReportPane
            html={themedHtml}
            title={report.title}
            resize={previewResize}
            paneRef={previewFocus.paneRef}
            onClose={() => {
              previewFocus.markToggle();
              setDismissal({ ...nd, dismissed: true });
            }}
            onSave={() => setSnapshot({ title: report.title, html: themedHtml })}
          />
        )}
        {pane.mounted && (
          <BuildPane
            hidden={previewOpen}
            client={client}
            chatId={chatId}
            projectId={projectId}
            lastAssistantText={lastAssistantText}
            leaving={pane.leaving}
            resize={specResize}
            onBackToProjects={backToProjects}
            onSelected={(p) => setProjectId(p.id)}
            onCodingRunActive={props.onCodingRunActive}
          />
        )}
        {dashboardDialogUsed && (
          <SaveDashboardDialog
            open={snapshot !== null}
            reportTitle={snapshot?.title ?? ''}
            onSave={saveDashboard}
            onClose={() => setSnapshot(null)}
          />
        )}
      </Suspense>
    </section>
  );
});

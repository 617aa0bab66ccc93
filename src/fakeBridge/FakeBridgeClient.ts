import type {
  AgentsResponse,
  Attachment,
  BriefAnswerRequest,
  BriefAskRequest,
  BriefDesignRequest,
  BriefEvidenceRequest,
  BriefGeneratedFilesRequest,
  BriefMemoryRequest,
  BriefObjectPlanRequest,
  BriefRepairRequest,
  BriefRequirementsRequest,
  BriefSession,
  BriefSpecView,
  BriefStartRequest,
  BriefValidationRequest,
  BugReportBundle,
  BugReportRequest,
  CallRequest,
  CallResponse,
  ChatCompactRequest,
  ChatCompactView,
  ChatEvent,
  ChatRequest,
  ChatTree,
  Client,
  CodingBulkDeleteResult,
  CodingRunEvent,
  CodingRunSnapshot,
  CodingRunSummary,
  CodingRunView,
  CodingStreamFrame,
  ConnectOptions,
  ConnectResult,
  ConnectorDetail,
  ConnectorDocView,
  ConnectorOAuthStart,
  ConnectorResourceView,
  ConnectorSummary,
  ConnectorTestResult,
  Dashboard,
  DashboardHTML,
  DashboardSaveRequest,
  DocLibDocument,
  DocLibSearchHit,
  DocLibStatus,
  EffectiveToolsView,
  EngineState,
  FileSettings,
  FitGapAnalyzeResult,
  FitGapInput,
  FlowRegisterResult,
  FlowRunResult,
  FlowRunSummary,
  FlowWireDef,
  GetLogsOptions,
  KBAgents,
  KBDoc,
  KBDocSummary,
  KBQueryRequest,
  KBQueryResponse,
  KBState,
  KBSyncRequest,
  LLMModelsResult,
  LLMProbeRequest,
  LogEntry,
  LoginLogSummary,
  LogsHistory,
  MindGraph,
  MindGraphRequest,
  MindHealth,
  MindSession,
  MindSessionDetail,
  MindSummaryResult,
  ModelsInstalledResult,
  Note,
  NoteSummary,
  OCRProgress,
  OCRTextResult,
  OllamaRuntimeProgress,
  OllamaRuntimeState,
  PersonaSummary,
  PKCS11ModuleDetectResult,
  PKCS11TokensResult,
  ProcessTriageRequest,
  ProcessTriageResult,
  Project,
  ProjectActive,
  ProjectActiveRequest,
  ProjectCreateRequest,
  ProjectFile,
  ProjectFileSaveRequest,
  ProjectFilesResponse,
  ProjectListResponse,
  ProjectSpec,
  ProjectSpecSaveRequest,
  ReadinessResponse,
  SkillsResponse,
  StateResponse,
  StreamEvent,
  SystemsResponse,
  SystemStatus,
  Unsubscribe,
} from '../api';
import { seedChatTree } from '../chatTree';
import { baselinePersonas, baselineSettings, baselineSystems, baselineWorkspace } from './baseline';
import * as bridge from './bridge';
import * as catalog from './catalog';
import * as connectors from './connectors';
import * as flows from './flows';
import * as models from './localModels';
import * as logs from './logs';
import * as notes from './notes';
import type { FakeBridgeOptions } from './options';
import * as projects from './projects';
import type { FakeState } from './state';
import { clone, PAGE_LOADED_AT } from './util';
import { loadOnce } from '../kit/loadOnce';

// Surfaces the chat view never calls at start (the project brief, the analyses, coding runs,
// dashboards, knowledge, memory, the document library, uploads, the scripted replies): their demo
// logic loads on the first call; every answer stays a promise.
const loadBriefs = loadOnce(() => import('./briefs'));
const loadAnalyses = loadOnce(() => import('./analyses'));
const loadCoding = loadOnce(() => import('./codingRuns'));
const loadDashboards = loadOnce(() => import('./dashboards'));
const loadKnowledge = loadOnce(() => import('./knowledge'));
const loadMind = loadOnce(() => import('./mind'));
const loadDocLib = loadOnce(() => import('./docLib'));
const loadUploads = loadOnce(() => import('./uploads'));
// The scripted replies are needed at the first send, not at start.
const loadChat = loadOnce(() => import('./chat'));
const loadCompact = loadOnce(() => import('./compact'));

/** Loads the scripted replies ahead of the first send (the demo calls it once the page is idle). */
export function preloadDemoReplies(): Promise<void> {
  return loadChat().then(
    () => {},
    () => {},
  );
}

/** A subscription made once `start` resolves; the handle given back works before that too. */
function lateSubscription(start: Promise<Unsubscribe>): Unsubscribe {
  let stopped = false;
  let stop: Unsubscribe | undefined;
  start.then(
    (unsubscribe) => {
      if (stopped) unsubscribe();
      else stop = unsubscribe;
    },
    () => {},
  );
  return () => {
    stopped = true;
    stop?.();
  };
}

/** Copies a nested option group but keeps its error object itself: clones lose the error class. */
function withError<T extends object, K extends keyof T>(
  group: T | undefined,
  key: K,
): T | undefined {
  if (!group) return undefined;
  const { [key]: error, ...data } = group;
  return { ...clone(data), [key]: error } as T;
}

function mergeOptions(given: FakeBridgeOptions): FakeBridgeOptions {
  const { callError, kb, mind, connectors, ...data } = given;
  const opts: FakeBridgeOptions = {
    ...clone(data),
    callError,
    kb: withError(kb, 'syncError'),
    mind: withError(mind, 'error'),
    connectors: withError(connectors, 'error'),
  };
  return {
    ...opts,
    personas: opts.personas ?? baselinePersonas(),
    engineState: opts.engineState ?? 'ready',
    workspace: opts.workspace ?? baselineWorkspace(),
    settings: opts.settings ?? baselineSettings(),
    systems: opts.systems ?? baselineSystems(),
  };
}

/**
 * The bridge, imitated in process: every `Client` operation over synthetic data held by this
 * instance alone. Answers are copies and arrive asynchronously, as they would over the wire.
 */
export class FakeBridgeClient implements Client, FakeState {
  opts: FakeBridgeOptions;
  savedSettings: FileSettings;
  savedChats: ChatTree;
  calls: CallRequest[] = [];
  subscribers: ((event: StreamEvent) => void)[] = [];
  shutdownCalled = false;
  switchedPersona: string | null = null;
  lastConnectOptions: ConnectOptions | undefined = undefined;
  lastChatRequest: ChatRequest | undefined = undefined;

  installedModels: Set<string>;
  runtimeInstalled: boolean | undefined = undefined;
  activeLocalLlmRef = '';
  ocrEnabled: boolean;
  attachmentIds = new Set<string>();

  chatProject = new Map<string, string>();
  briefs = new Map<string, BriefSession>();
  // Seeded with the surface's logic, on its first call.
  codingRuns: CodingRunSummary[] = [];
  private codingSeeded = false;

  lastKBSyncScope = '';
  lastMindSummarizeSession: string | null = null;
  lastMindRename: { id: string; title: string } | null = null;
  lastMindDelete: string | null = null;
  lastMindPin: string | null = null;
  lastMindUnpin: string | null = null;
  mindCleared = false;
  loadedAt = PAGE_LOADED_AT;

  notes: NoteSummary[];

  dashboards: Dashboard[] = [];
  dashboardHtml = new Map<string, string>();
  private dashboardsSeeded = false;
  flows: FlowWireDef[] = flows.seedFlows();
  flowRuns = new Map<string, FlowRunSummary[]>();

  logEntries: LogEntry[] = [];
  logSubs: ((entry: LogEntry) => void)[] = [];
  logSeq = 0;

  constructor(options: FakeBridgeOptions = {}) {
    this.opts = mergeOptions(options);
    this.savedSettings = clone(this.opts.settings as FileSettings);
    this.savedChats = clone(this.opts.chats) ?? seedChatTree();
    this.installedModels = new Set(this.opts.modelsInstalled ?? []);
    this.ocrEnabled = this.savedSettings.ocr?.enabled === true;
    this.notes = notes.initialNotes(this.opts.notes?.summaries);
  }

  private async coding() {
    const m = await loadCoding();
    if (!this.codingSeeded) {
      this.codingSeeded = true;
      this.codingRuns = m.seedCodingRuns();
    }
    return m;
  }
  private async dash() {
    const m = await loadDashboards();
    if (!this.dashboardsSeeded) {
      this.dashboardsSeeded = true;
      const seeded = m.seedDashboards();
      this.dashboards = seeded.rows;
      this.dashboardHtml = seeded.html;
    }
    return m;
  }

  // ---- control operations of the owning host

  emit(event: StreamEvent): void {
    bridge.emit(this, event);
  }
  setState(state: EngineState): void {
    bridge.setState(this, state);
  }
  pushLog(entry: Partial<LogEntry>): void {
    logs.pushLog(this, entry);
  }
  getActiveLocalLlmRef(): string {
    return this.activeLocalLlmRef;
  }

  // ---- BridgeClient

  async getState(): Promise<StateResponse> {
    return bridge.getState(this);
  }
  async getPersonas(): Promise<PersonaSummary[]> {
    return clone(this.opts.personas ?? []);
  }
  async getTools(scope: string): Promise<EffectiveToolsView> {
    return bridge.getTools(scope);
  }
  async call(req: CallRequest): Promise<CallResponse> {
    return bridge.call(this, req);
  }
  async shutdown(): Promise<void> {
    this.shutdownCalled = true;
  }
  subscribe(onEvent: (event: StreamEvent) => void): Unsubscribe {
    return bridge.subscribe(this, onEvent);
  }
  async getSystems(): Promise<SystemsResponse> {
    return bridge.getSystems(this);
  }
  async connectSystem(options?: ConnectOptions): Promise<ConnectResult> {
    return bridge.connectSystem(this, options);
  }
  async getSystemsStatus(): Promise<SystemStatus[]> {
    return bridge.getSystemsStatus(this);
  }
  async setPersona(personaId: string): Promise<void> {
    this.switchedPersona = personaId;
  }

  // ---- ProductClient

  async getSettings(): Promise<FileSettings> {
    return bridge.getSettings(this);
  }
  async saveSettings(settings: FileSettings): Promise<FileSettings> {
    return bridge.saveSettings(this, settings);
  }
  async probeReadiness(): Promise<ReadinessResponse> {
    return bridge.probeReadiness(this);
  }
  async listPKCS11Tokens(module: string): Promise<PKCS11TokensResult> {
    return (await loadAnalyses()).listPKCS11Tokens(this, module);
  }
  async detectPKCS11Module(): Promise<PKCS11ModuleDetectResult> {
    return (await loadAnalyses()).detectPKCS11Module(this);
  }
  async getChats(): Promise<ChatTree> {
    return clone(this.savedChats);
  }
  async saveChats(tree: ChatTree): Promise<void> {
    this.savedChats = clone(tree);
  }
  async listModels(req: LLMProbeRequest): Promise<LLMModelsResult> {
    return models.listModels(req);
  }
  async modelsInstalled(): Promise<ModelsInstalledResult> {
    return models.modelsInstalled(this);
  }
  modelDownload(
    ref: string,
    onProgress: (p: OCRProgress) => void,
    signal?: AbortSignal,
  ): Promise<void> {
    return models.modelDownload(this, ref, onProgress, signal);
  }
  async modelDelete(ref: string): Promise<void> {
    models.modelDelete(this, ref);
  }
  async ollamaRuntimeState(): Promise<OllamaRuntimeState> {
    return models.ollamaRuntimeState(this);
  }
  installOllamaRuntime(
    onProgress: (p: OllamaRuntimeProgress) => void,
    signal?: AbortSignal,
  ): Promise<void> {
    return models.installOllamaRuntime(this, onProgress, signal);
  }
  async uninstallOllamaRuntime(): Promise<void> {
    this.runtimeInstalled = false;
  }
  async setActiveLocalLlm(ref: string): Promise<void> {
    models.setActiveLocalLlm(this, ref);
  }
  async getSkills(): Promise<SkillsResponse> {
    return catalog.getSkills(this);
  }
  async getAgents(): Promise<AgentsResponse> {
    return catalog.getAgents(this);
  }
  async agentFitGap(req: FitGapInput): Promise<FitGapAnalyzeResult> {
    return (await loadAnalyses()).agentFitGap(req);
  }
  async uploadFile(file: File): Promise<Attachment> {
    return (await loadUploads()).uploadFile(this, file);
  }
  async ocrAttachmentText(_id: string): Promise<OCRTextResult> {
    return (await loadUploads()).ocrAttachmentText();
  }
  async chat(
    req: ChatRequest,
    onEvent: (event: ChatEvent) => void,
    signal?: AbortSignal,
  ): Promise<string> {
    return (await loadChat()).fakeChat(this, req, onEvent, signal);
  }
  async compactChat(req: ChatCompactRequest): Promise<ChatCompactView> {
    return (await loadCompact()).compactMessages(req);
  }
  async createBugReport(req: BugReportRequest, signal?: AbortSignal): Promise<BugReportBundle> {
    return logs.createBugReport(this, req, signal);
  }

  // ---- KBClient

  async kbState(scope: string): Promise<KBState> {
    return (await loadKnowledge()).kbState(this, scope);
  }
  async kbSync(req: KBSyncRequest): Promise<KBState> {
    return (await loadKnowledge()).kbSync(this, req);
  }
  async kbQuery(req: KBQueryRequest): Promise<KBQueryResponse> {
    return (await loadKnowledge()).kbQuery(this, req);
  }
  async kbDocs(_scope: string): Promise<KBDocSummary[]> {
    return (await loadKnowledge()).kbDocs(this);
  }
  async kbDoc(scope: string, name: string): Promise<KBDoc> {
    return (await loadKnowledge()).kbDoc(this, scope, name);
  }
  async kbAgents(scope: string): Promise<KBAgents> {
    return (await loadKnowledge()).kbAgents(scope);
  }

  // ---- DocLibClient

  async doclibList(): Promise<DocLibDocument[]> {
    return (await loadDocLib()).demoLibrary(this.loadedAt);
  }
  async doclibUpload(file: File): Promise<DocLibDocument> {
    return (await loadDocLib()).doclibUpload(file);
  }
  async doclibGet(id: string, _preview?: boolean): Promise<DocLibDocument> {
    return (await loadDocLib()).doclibGet(this.loadedAt, id);
  }
  async doclibDelete(_id: string): Promise<void> {}
  async doclibSearch(query: string, _limit?: number): Promise<DocLibSearchHit[]> {
    return (await loadDocLib()).doclibSearch(query);
  }
  async doclibStatus(): Promise<DocLibStatus> {
    return (await loadDocLib()).doclibStatus();
  }

  // ---- NotesClient

  async sessionNotes(_chatId: string): Promise<NoteSummary[]> {
    return notes.sessionNotes(this);
  }
  async sessionNote(_chatId: string, name: string): Promise<Note> {
    return notes.sessionNote(this, name);
  }
  async deleteSessionNote(_chatId: string, name: string): Promise<void> {
    notes.deleteSessionNote(this, name);
  }

  // ---- ConnectorsClient

  async connectorsList(): Promise<ConnectorSummary[]> {
    return connectors.connectorsList(this);
  }
  async connectorsDetail(id: string): Promise<ConnectorDetail> {
    return connectors.connectorsDetail(this, id);
  }
  async connectorsTest(_id: string): Promise<ConnectorTestResult> {
    return connectors.connectorsTest(this);
  }
  async connectorsResources(id: string, kind?: string): Promise<ConnectorResourceView[]> {
    return connectors.connectorsResources(this, id, kind);
  }
  async connectorsResource(id: string, rid: string): Promise<ConnectorResourceView> {
    return connectors.connectorsResource(this, id, rid);
  }
  async connectorsNormalize(id: string, rid: string): Promise<ConnectorDocView> {
    return connectors.connectorsNormalize(this, id, rid);
  }
  async connectorsOAuthStart(id: string): Promise<ConnectorOAuthStart> {
    return connectors.connectorsOAuthStart(this, id);
  }
  async connectorsFolders(id: string): Promise<ConnectorResourceView[]> {
    return connectors.connectorsFolders(this, id);
  }

  // ---- MindClient

  async mindGraph(_req: MindGraphRequest): Promise<MindGraph> {
    return (await loadMind()).mindGraph(this);
  }
  async summarizeMind(session: string): Promise<MindSummaryResult> {
    return (await loadMind()).summarizeMind(this, session);
  }
  async mindSessions(_limit?: number): Promise<MindSession[]> {
    return (await loadMind()).mindSessions(this);
  }
  async mindSessionDetail(sessionId: string): Promise<MindSessionDetail> {
    return (await loadMind()).mindSessionDetail(this, sessionId);
  }
  async mindEntities(_limit?: number): Promise<MindGraph> {
    return (await loadMind()).mindEntities(this);
  }
  async renameMindSession(sessionId: string, title: string): Promise<void> {
    (await loadMind()).recordMind(this, () => (this.lastMindRename = { id: sessionId, title }));
  }
  async deleteMindSession(sessionId: string): Promise<void> {
    (await loadMind()).recordMind(this, () => (this.lastMindDelete = sessionId));
  }
  async mindHealth(): Promise<MindHealth> {
    return { brainWired: true, captureFailures: 0 };
  }
  async pinMindSession(sessionId: string): Promise<void> {
    (await loadMind()).recordMind(this, () => (this.lastMindPin = sessionId));
  }
  async unpinMindSession(sessionId: string): Promise<void> {
    (await loadMind()).recordMind(this, () => (this.lastMindUnpin = sessionId));
  }
  async clearMind(): Promise<void> {
    (await loadMind()).recordMind(this, () => (this.mindCleared = true));
  }

  // ---- DebugClient

  async getLogs(opts?: GetLogsOptions): Promise<LogsHistory> {
    return logs.getLogs(this, opts);
  }
  async postLogs(entries: LogEntry[]): Promise<void> {
    logs.postLogs(this, entries);
  }
  streamLogs(
    onEntry: (entry: LogEntry) => void,
    onHistory?: (entries: LogEntry[]) => void,
  ): Unsubscribe {
    return logs.streamLogs(this, onEntry, onHistory);
  }
  async getLoginLog(): Promise<LoginLogSummary> {
    return logs.getLoginLog();
  }

  // ---- ProjectClient

  async listProjects(): Promise<ProjectListResponse> {
    return projects.listProjects();
  }
  async createProject(req: ProjectCreateRequest): Promise<Project> {
    return projects.createProject(req);
  }
  async getProjectSpec(projectId: string): Promise<ProjectSpec> {
    return projects.getProjectSpec(projectId);
  }
  async saveProjectSpec(req: ProjectSpecSaveRequest): Promise<ProjectSpec> {
    return projects.saveProjectSpec(req);
  }
  async listProjectFiles(projectId: string): Promise<ProjectFilesResponse> {
    return projects.listProjectFiles(projectId);
  }
  async readProjectFile(projectId: string, path: string): Promise<ProjectFile> {
    return projects.readProjectFile(projectId, path);
  }
  async saveProjectFile(req: ProjectFileSaveRequest): Promise<ProjectFile> {
    return projects.saveProjectFile(req);
  }
  async revealProject(_projectId: string): Promise<void> {}
  async getActiveProject(chatId: string): Promise<ProjectActive> {
    return projects.getActiveProject(this, chatId);
  }
  async setActiveProject(req: ProjectActiveRequest): Promise<ProjectActive> {
    return projects.setActiveProject(this, req);
  }

  // ---- BriefClient

  async startBrief(req: BriefStartRequest): Promise<BriefSession> {
    return (await loadBriefs()).startBrief(this, req);
  }
  async getBriefState(projectId: string): Promise<BriefSession> {
    return (await loadBriefs()).getBriefState(this, projectId);
  }
  async askBriefQuestions(req: BriefAskRequest): Promise<BriefSession> {
    return (await loadBriefs()).askBriefQuestions(this, req);
  }
  async answerBriefQuestion(req: BriefAnswerRequest): Promise<BriefSession> {
    return (await loadBriefs()).answerBriefQuestion(this, req);
  }
  async updateBriefRequirements(req: BriefRequirementsRequest): Promise<BriefSession> {
    return (await loadBriefs()).updateBriefRequirements(this, req);
  }
  async recordBriefEvidence(req: BriefEvidenceRequest): Promise<BriefSession> {
    return (await loadBriefs()).recordBriefEvidence(this, req);
  }
  async generateBriefDesign(req: BriefDesignRequest): Promise<BriefSession> {
    return (await loadBriefs()).generateBriefDesign(this, req);
  }
  async planBriefObjects(req: BriefObjectPlanRequest): Promise<BriefSession> {
    return (await loadBriefs()).planBriefObjects(this, req);
  }
  async recordBriefGeneratedFiles(req: BriefGeneratedFilesRequest): Promise<BriefSession> {
    return (await loadBriefs()).recordBriefGeneratedFiles(this, req);
  }
  async recordBriefValidation(req: BriefValidationRequest): Promise<BriefSession> {
    return (await loadBriefs()).recordBriefValidation(this, req);
  }
  async recordBriefRepair(req: BriefRepairRequest): Promise<BriefSession> {
    return (await loadBriefs()).recordBriefRepair(this, req);
  }
  async stageBriefMemory(req: BriefMemoryRequest): Promise<BriefSession> {
    return (await loadBriefs()).stageBriefMemory(this, req);
  }
  async generateBriefManifest(projectId: string): Promise<BriefSession> {
    return (await loadBriefs()).generateBriefManifest(this, projectId);
  }
  async advanceBriefPhase(projectId: string): Promise<BriefSession> {
    return (await loadBriefs()).advanceBriefPhase(this, projectId);
  }
  async renderBriefSpec(projectId: string): Promise<BriefSpecView> {
    return (await loadBriefs()).renderBriefSpec(this, projectId);
  }

  // ---- DashboardClient

  async listDashboards(): Promise<{ dashboards: Dashboard[] }> {
    return (await this.dash()).listDashboards(this);
  }
  async getDashboardHTML(id: string): Promise<DashboardHTML> {
    return (await this.dash()).getDashboardHTML(this, id);
  }
  async saveDashboard(req: DashboardSaveRequest): Promise<Dashboard> {
    return (await this.dash()).saveDashboard(this, req);
  }
  async deleteDashboard(id: string): Promise<void> {
    (await this.dash()).deleteDashboard(this, id);
  }
  async listFlows(): Promise<FlowWireDef[]> {
    return flows.listFlows(this);
  }
  async registerFlow(def: FlowWireDef): Promise<FlowRegisterResult> {
    return flows.registerFlow(this, def);
  }
  async runFlow(id: string, _workspace?: string, draft?: FlowWireDef): Promise<FlowRunResult> {
    return flows.runFlow(this, id, draft);
  }
  async flowHistory(id: string): Promise<FlowRunSummary[]> {
    return flows.flowHistory(this, id);
  }

  // ---- CodingRunClient: one canned run whose phase follows the operation called

  async createCodingRun(_projectId: string): Promise<CodingRunView> {
    return (await this.coding()).runView('awaiting-plan-approval', 'blocked');
  }
  async getCodingRun(_runId: string): Promise<CodingRunView> {
    return (await this.coding()).runView('awaiting-plan-approval', 'blocked');
  }
  async approveCodingRun(_runId: string): Promise<CodingRunView> {
    return (await this.coding()).runView('completed', 'active');
  }
  async respondCodingRun(_runId: string): Promise<CodingRunView> {
    return (await this.coding()).runView('awaiting-plan-approval', 'blocked');
  }
  async pauseCodingRun(_runId: string): Promise<CodingRunView> {
    return (await this.coding()).runView('paused', 'paused');
  }
  async resumeCodingRun(_runId: string): Promise<CodingRunView> {
    return (await this.coding()).runView('awaiting-plan-approval', 'blocked');
  }
  async cancelCodingRun(_runId: string): Promise<CodingRunView> {
    return (await this.coding()).runView('cancelled', 'cancelled');
  }
  async restartCodingRun(runId: string): Promise<CodingRunView> {
    return (await this.coding()).restartCodingRun(this, runId);
  }
  async forceStopCodingRun(runId: string): Promise<CodingRunView> {
    return (await this.coding()).forceStopCodingRun(this, runId);
  }
  async deleteCodingRun(runId: string): Promise<{ deleted: string }> {
    return (await this.coding()).deleteCodingRun(this, runId);
  }
  async bulkDeleteCodingRuns(runIds: string[]): Promise<CodingBulkDeleteResult> {
    return (await this.coding()).bulkDeleteCodingRuns(this, runIds);
  }
  async promoteCodingRun(_runId: string): Promise<CodingRunView> {
    return (await this.coding()).runView('completed', 'active');
  }
  streamCodingRunEvents(
    _runId: string,
    _after: number,
    onEvent: (event: CodingRunEvent) => void,
    onSnapshot: (snapshot: CodingRunSnapshot) => void,
  ): Unsubscribe {
    return lateSubscription(
      this.coding().then((m) => m.streamCodingRunEvents(onEvent, onSnapshot)),
    );
  }
  async listCodingRuns(): Promise<CodingRunSummary[]> {
    return (await this.coding()).listCodingRuns(this);
  }
  streamCodingRun(
    _runId: string,
    _after: number,
    onFrame: (frame: CodingStreamFrame) => void,
    onSnapshot: (snapshot: CodingRunSnapshot) => void,
  ): Unsubscribe {
    return lateSubscription(this.coding().then((m) => m.streamCodingRun(onFrame, onSnapshot)));
  }

  // ---- ProcessTriageClient

  async processtriage(req: ProcessTriageRequest): Promise<ProcessTriageResult> {
    return (await loadAnalyses()).processtriage(req);
  }
}

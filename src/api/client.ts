// The bridge client: one interface per surface of the bridge's HTTP API, and
// `Client`, which joins them. Views talk to the bridge only through `Client`;
// `HttpBridgeClient` and the demo bridge implement it.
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
  CodingBulkDeleteResult,
  CodingHandoffMode,
  CodingHandoffOverride,
  CodingRunApproveRequest,
  CodingRunEvent,
  CodingRunRespondRequest,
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
  MindSaveTurn,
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
} from './types';

/** Ends a subscription or stream. Calling it twice is harmless. */
export type Unsubscribe = () => void;

export interface BridgeClient {
  getState(): Promise<StateResponse>;
  getPersonas(): Promise<PersonaSummary[]>;
  getTools(scope: string): Promise<EffectiveToolsView>;
  call(req: CallRequest): Promise<CallResponse>;
  shutdown(): Promise<void>;
  subscribe(onEvent: (event: StreamEvent) => void): Unsubscribe;
  getSystems(): Promise<SystemsResponse>;
  connectSystem(options?: ConnectOptions): Promise<ConnectResult>;
  getSystemsStatus(): Promise<SystemStatus[]>;
  setPersona(personaId: string): Promise<void>;
}

export interface ProductClient {
  getSettings(): Promise<FileSettings>;
  saveSettings(settings: FileSettings): Promise<FileSettings>;
  probeReadiness(): Promise<ReadinessResponse>;
  listPKCS11Tokens(module: string): Promise<PKCS11TokensResult>;
  detectPKCS11Module(): Promise<PKCS11ModuleDetectResult>;
  getChats(): Promise<ChatTree>;
  saveChats(tree: ChatTree): Promise<void>;
  listModels(req: LLMProbeRequest): Promise<LLMModelsResult>;
  modelsInstalled(): Promise<ModelsInstalledResult>;
  modelDownload(
    ref: string,
    onProgress: (progress: OCRProgress) => void,
    signal?: AbortSignal,
  ): Promise<void>;
  modelDelete(ref: string): Promise<void>;
  ollamaRuntimeState(): Promise<OllamaRuntimeState>;
  installOllamaRuntime(
    onProgress: (progress: OllamaRuntimeProgress) => void,
    signal?: AbortSignal,
  ): Promise<void>;
  uninstallOllamaRuntime(): Promise<void>;
  /** A pull reference, or the empty string to clear the choice. */
  setActiveLocalLlm(ref: string): Promise<void>;
  getSkills(): Promise<SkillsResponse>;
  getAgents(): Promise<AgentsResponse>;
  agentFitGap(req: FitGapInput): Promise<FitGapAnalyzeResult>;
  uploadFile(file: File): Promise<Attachment>;
  ocrAttachmentText(id: string): Promise<OCRTextResult>;
  /** Resolves with the text of the last "done" event, or '' when none came. */
  chat(
    req: ChatRequest,
    onEvent: (event: ChatEvent) => void,
    signal?: AbortSignal,
  ): Promise<string>;
  compactChat(req: ChatCompactRequest): Promise<ChatCompactView>;
  createBugReport(req: BugReportRequest, signal?: AbortSignal): Promise<BugReportBundle>;
}

export interface KBClient {
  kbState(scope: string): Promise<KBState>;
  kbSync(req: KBSyncRequest): Promise<KBState>;
  kbQuery(req: KBQueryRequest): Promise<KBQueryResponse>;
  kbDocs(scope: string): Promise<KBDocSummary[]>;
  kbDoc(scope: string, name: string): Promise<KBDoc>;
  kbAgents(scope: string): Promise<KBAgents>;
}

export interface DocLibClient {
  doclibList(): Promise<DocLibDocument[]>;
  doclibUpload(file: File): Promise<DocLibDocument>;
  doclibGet(id: string, preview?: boolean): Promise<DocLibDocument>;
  doclibDelete(id: string): Promise<void>;
  doclibSearch(query: string, limit?: number): Promise<DocLibSearchHit[]>;
  doclibStatus(): Promise<DocLibStatus>;
}

export interface NotesClient {
  sessionNotes(chatId: string): Promise<NoteSummary[]>;
  sessionNote(chatId: string, name: string): Promise<Note>;
  deleteSessionNote(chatId: string, name: string): Promise<void>;
}

export interface ConnectorsClient {
  connectorsList(): Promise<ConnectorSummary[]>;
  connectorsDetail(id: string): Promise<ConnectorDetail>;
  connectorsTest(id: string): Promise<ConnectorTestResult>;
  connectorsResources(id: string, kind?: string): Promise<ConnectorResourceView[]>;
  connectorsResource(id: string, rid: string): Promise<ConnectorResourceView>;
  connectorsNormalize(id: string, rid: string): Promise<ConnectorDocView>;
  connectorsOAuthStart(id: string): Promise<ConnectorOAuthStart>;
  connectorsFolders(id: string): Promise<ConnectorResourceView[]>;
}

export interface MindClient {
  mindGraph(req: MindGraphRequest): Promise<MindGraph>;
  summarizeMind(session: string, turns?: MindSaveTurn[]): Promise<MindSummaryResult>;
  mindSessions(limit?: number): Promise<MindSession[]>;
  mindSessionDetail(sessionId: string): Promise<MindSessionDetail>;
  mindEntities(limit?: number): Promise<MindGraph>;
  renameMindSession(sessionId: string, title: string): Promise<void>;
  deleteMindSession(sessionId: string): Promise<void>;
  mindHealth(): Promise<MindHealth>;
  pinMindSession(sessionId: string): Promise<void>;
  unpinMindSession(sessionId: string): Promise<void>;
  clearMind(): Promise<void>;
}

export interface DebugClient {
  getLogs(opts?: GetLogsOptions): Promise<LogsHistory>;
  postLogs(entries: LogEntry[]): Promise<void>;
  /** `onHistory` gets the replayed ring once, before the live lines. */
  streamLogs(
    onEntry: (entry: LogEntry) => void,
    onHistory?: (entries: LogEntry[]) => void,
  ): Unsubscribe;
  getLoginLog(): Promise<LoginLogSummary>;
}

export interface ProjectClient {
  listProjects(): Promise<ProjectListResponse>;
  createProject(req: ProjectCreateRequest): Promise<Project>;
  getProjectSpec(projectId: string): Promise<ProjectSpec>;
  saveProjectSpec(req: ProjectSpecSaveRequest): Promise<ProjectSpec>;
  listProjectFiles(projectId: string): Promise<ProjectFilesResponse>;
  readProjectFile(projectId: string, path: string): Promise<ProjectFile>;
  saveProjectFile(req: ProjectFileSaveRequest): Promise<ProjectFile>;
  revealProject(projectId: string): Promise<void>;
  getActiveProject(chatId: string): Promise<ProjectActive>;
  setActiveProject(req: ProjectActiveRequest): Promise<ProjectActive>;
}

export interface BriefClient {
  startBrief(req: BriefStartRequest): Promise<BriefSession>;
  getBriefState(projectId: string): Promise<BriefSession>;
  askBriefQuestions(req: BriefAskRequest): Promise<BriefSession>;
  answerBriefQuestion(req: BriefAnswerRequest): Promise<BriefSession>;
  updateBriefRequirements(req: BriefRequirementsRequest): Promise<BriefSession>;
  recordBriefEvidence(req: BriefEvidenceRequest): Promise<BriefSession>;
  generateBriefDesign(req: BriefDesignRequest): Promise<BriefSession>;
  planBriefObjects(req: BriefObjectPlanRequest): Promise<BriefSession>;
  recordBriefGeneratedFiles(req: BriefGeneratedFilesRequest): Promise<BriefSession>;
  recordBriefValidation(req: BriefValidationRequest): Promise<BriefSession>;
  recordBriefRepair(req: BriefRepairRequest): Promise<BriefSession>;
  stageBriefMemory(req: BriefMemoryRequest): Promise<BriefSession>;
  generateBriefManifest(projectId: string): Promise<BriefSession>;
  advanceBriefPhase(projectId: string): Promise<BriefSession>;
  renderBriefSpec(projectId: string): Promise<BriefSpecView>;
}

export interface DashboardClient {
  listDashboards(): Promise<{ dashboards: Dashboard[] }>;
  getDashboardHTML(id: string): Promise<DashboardHTML>;
  saveDashboard(req: DashboardSaveRequest): Promise<Dashboard>;
  deleteDashboard(id: string): Promise<void>;
  listFlows(): Promise<FlowWireDef[]>;
  registerFlow(def: FlowWireDef): Promise<FlowRegisterResult>;
  /** With a draft: a trial run of the draft, no id lookup. */
  runFlow(id: string, workspace?: string, draft?: FlowWireDef): Promise<FlowRunResult>;
  flowHistory(id: string): Promise<FlowRunSummary[]>;
}

export interface CodingRunClient {
  createCodingRun(
    projectId: string,
    mode?: CodingHandoffMode,
    override?: CodingHandoffOverride,
  ): Promise<CodingRunView>;
  getCodingRun(runId: string): Promise<CodingRunView>;
  approveCodingRun(runId: string, req: CodingRunApproveRequest): Promise<CodingRunView>;
  respondCodingRun(runId: string, req: CodingRunRespondRequest): Promise<CodingRunView>;
  pauseCodingRun(runId: string): Promise<CodingRunView>;
  resumeCodingRun(runId: string): Promise<CodingRunView>;
  cancelCodingRun(runId: string): Promise<CodingRunView>;
  restartCodingRun(runId: string, actor?: string): Promise<CodingRunView>;
  forceStopCodingRun(runId: string, actor?: string): Promise<CodingRunView>;
  deleteCodingRun(runId: string): Promise<{ deleted: string }>;
  bulkDeleteCodingRuns(runIds: string[]): Promise<CodingBulkDeleteResult>;
  promoteCodingRun(runId: string): Promise<CodingRunView>;
  streamCodingRunEvents(
    runId: string,
    after: number,
    onEvent: (event: CodingRunEvent) => void,
    onSnapshot: (snapshot: CodingRunSnapshot) => void,
  ): Unsubscribe;
  listCodingRuns(): Promise<CodingRunSummary[]>;
  streamCodingRun(
    runId: string,
    after: number,
    onFrame: (frame: CodingStreamFrame) => void,
    onSnapshot: (snapshot: CodingRunSnapshot) => void,
  ): Unsubscribe;
}

export interface ProcessTriageClient {
  processtriage(req: ProcessTriageRequest): Promise<ProcessTriageResult>;
}

export interface Client
  extends
    BridgeClient,
    ProductClient,
    KBClient,
    DocLibClient,
    NotesClient,
    ConnectorsClient,
    MindClient,
    DebugClient,
    ProjectClient,
    BriefClient,
    DashboardClient,
    CodingRunClient,
    ProcessTriageClient {}

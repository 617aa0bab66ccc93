import type {
  Agent,
  CallResponse,
  ChatEvent,
  ChatTree,
  ConnectorSummary,
  ConnectorTestResult,
  ConnectorsError,
  EngineState,
  FileSettings,
  KBDocSummary,
  KBEntity,
  KBState,
  MindError,
  MindGraph,
  MindSession,
  MindSessionDetail,
  MindSummaryResult,
  NoteSummary,
  PersonaSummary,
  PKCS11Token,
  ReadinessResponse,
  Skill,
  SystemSummary,
  WorkspaceView,
} from '../api';

/** Knowledge-base overrides. */
export interface FakeKBOptions {
  state?: KBState;
  entities?: KBEntity[];
  docs?: KBDocSummary[];
  docContent?: string;
  syncError?: Error;
}

/** Connector overrides; `error` makes every connector operation fail. */
export interface FakeConnectorsOptions {
  list?: ConnectorSummary[];
  testResult?: ConnectorTestResult;
  error?: ConnectorsError;
}

export interface FakeNotesOptions {
  summaries?: NoteSummary[];
  content?: string;
}

export interface FakeMindOptions {
  graph?: MindGraph;
  error?: MindError;
  summarizeResult?: MindSummaryResult;
  sessions?: MindSession[];
  sessionDetail?: MindSessionDetail;
  entities?: MindGraph;
}

/** Every field optional; a given field replaces the baseline field of the same name whole. */
export interface FakeBridgeOptions {
  personas?: PersonaSummary[];
  engineState?: EngineState;
  startupError?: string;
  sidecarBinary?: string;
  readiness?: ReadinessResponse;
  workspace?: WorkspaceView;
  callResponse?: CallResponse;
  callError?: Error;
  settings?: FileSettings;
  chats?: ChatTree;
  skills?: Skill[];
  agents?: Agent[];
  chatEvents?: ChatEvent[];
  chatBlock?: boolean;
  chatPaced?: boolean;
  chatInvite?: boolean;
  kb?: FakeKBOptions;
  notes?: FakeNotesOptions;
  mind?: FakeMindOptions;
  connectors?: FakeConnectorsOptions;
  systems?: SystemSummary[];
  connectError?: string;
  systemStatuses?: Record<string, boolean>;
  pkcs11Tokens?: PKCS11Token[];
  pkcs11Error?: string;
  pkcs11Module?: string;
  pkcs11ModuleSource?: string;
  modelsAvailable?: boolean;
  modelsInstalled?: string[];
  modelDownloadError?: string;
  /** Time between model download frames; none means one event-loop turn. */
  modelPaceMs?: number;
  modelDeleteError?: string;
  runtimeInstallError?: string;
  setActiveLocalLlmError?: string;
  runtimeInstalled?: boolean;
}

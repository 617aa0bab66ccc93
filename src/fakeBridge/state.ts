import type {
  BriefSession,
  CallRequest,
  ChatRequest,
  CodingRunSummary,
  ConnectOptions,
  Dashboard,
  FileSettings,
  ChatTree,
  FlowRunSummary,
  FlowWireDef,
  LogEntry,
  NoteSummary,
  StreamEvent,
} from '../api';
import type { FakeBridgeOptions } from './options';

/** Everything one demo bridge instance owns; the surface modules read and change it. */
export interface FakeState {
  opts: FakeBridgeOptions;
  savedSettings: FileSettings;
  savedChats: ChatTree;
  calls: CallRequest[];
  subscribers: ((event: StreamEvent) => void)[];
  shutdownCalled: boolean;
  switchedPersona: string | null;
  lastConnectOptions: ConnectOptions | undefined;
  lastChatRequest: ChatRequest | undefined;

  installedModels: Set<string>;
  runtimeInstalled: boolean | undefined;
  activeLocalLlmRef: string;
  /** Fixed at construction: later saves do not switch recognition on or off. */
  ocrEnabled: boolean;
  attachmentIds: Set<string>;

  chatProject: Map<string, string>;
  briefs: Map<string, BriefSession>;
  codingRuns: CodingRunSummary[];

  lastKBSyncScope: string;
  lastMindSummarizeSession: string | null;
  lastMindRename: { id: string; title: string } | null;
  lastMindDelete: string | null;
  lastMindPin: string | null;
  lastMindUnpin: string | null;
  mindCleared: boolean;
  /** The moment the page loaded; memory and library times are relative to it. */
  loadedAt: number;

  notes: NoteSummary[];

  dashboards: Dashboard[];
  dashboardHtml: Map<string, string>;
  flows: FlowWireDef[];
  flowRuns: Map<string, FlowRunSummary[]>;

  logEntries: LogEntry[];
  logSubs: ((entry: LogEntry) => void)[];
  logSeq: number;
}

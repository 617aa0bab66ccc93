// The engine, the workspace, tool calls, the WebSocket frames and SAP systems.

/** A JSON object whose members are not fixed by the client. */
export type JsonObject = Record<string, unknown>;

export type EngineState = 'ready' | 'unavailable' | 'restarting' | 'stopped' | 'cold';

export interface EngineStateView {
  state: EngineState;
  personaId: string;
  workspaceId: string;
  startupError?: string;
  sidecarBinary?: string;
}

export interface WorkspaceSystemView {
  sid: string;
  client: string;
  alias?: string;
  folder: string;
  credential: string;
  env?: string;
}

export interface WorkspaceView {
  id: string;
  name?: string;
  root?: string;
  systems?: WorkspaceSystemView[];
}

export interface PersonaSummary {
  id: string;
  displayName: string;
  description: string;
  panels: string[];
  scopes: string[];
  safetyLabel: string;
  readOnly: boolean;
  guardedWrite: boolean;
}

export interface StateResponse {
  engine: EngineStateView;
  workspace: WorkspaceView;
  personas: PersonaSummary[];
}

export interface EffectiveToolsView {
  personaId: string;
  scope?: string;
  whitelist: string[];
  safetyLabel: string;
  readOnly: boolean;
}

export interface CallRequest {
  requestId: string;
  scope: string;
  tool: string;
  arguments?: JsonObject;
}

/** One orchestrator event of a tool call (orchestrator-owned: upper camel case). */
export interface ToolEvent {
  Kind?: string;
  Message?: string;
  Data?: unknown;
  [key: string]: unknown;
}

export interface CallResult {
  RequestID: string;
  Tool: string;
  Content: unknown;
  IsError: boolean;
  Events: ToolEvent[];
}

export interface DenialResult {
  RequestID?: string;
  Tool?: string;
  Reason?: string;
  [key: string]: unknown;
}

export interface CallResponse {
  ok: boolean;
  result?: CallResult;
  denial?: DenialResult;
  error?: string;
}

export interface FlowDeliveryEvent {
  flowId: string;
  runId: string;
  title: string;
  status: string;
  body?: string;
  at?: string;
}

export type StreamEventKind = 'state' | 'event' | 'flow-delivered' | 'shutdown';

/** One WebSocket frame of /ws. */
export interface StreamEvent {
  kind: StreamEventKind;
  state?: EngineStateView;
  event?: unknown;
  flowDelivery?: FlowDeliveryEvent;
  shutdown?: unknown;
}

export interface SystemSummary {
  sid: string;
  aliases?: string[];
  description?: string;
  endpoint?: string;
  client?: string;
  url?: string;
  source?: string;
  sourcePath?: string;
  authHint?: string;
  authReason?: string;
  sncName?: string;
}

export interface SystemsResponse {
  systems: SystemSummary[];
  notice?: string;
}

export interface SystemStatus {
  systemId: string;
  connected: boolean;
}

export interface ConnectOptions {
  /** Transient smart-card PIN for this connect only; never saved. */
  clientCertPIN?: string;
}

export interface ConnectResult {
  ok: boolean;
  engine?: EngineStateView;
  error?: string;
  transport?: boolean;
  diagClass?: string;
  iterations?: number;
}

export interface ReadinessCheck {
  /** "qbr", "sap" or "llm". */
  id: string;
  label: string;
  status: string;
  message: string;
  action?: 'retry' | 'select-system' | 'open-settings';
}

export interface ReadinessResponse {
  overall: string;
  message: string;
  checks: ReadinessCheck[];
}

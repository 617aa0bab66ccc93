// Dashboards and published flows.
export interface Dashboard {
  id: string;
  name: string;
  title?: string;
  description?: string;
  createdAt?: string;
  updatedAt?: string;
}

export interface DashboardHTML {
  id: string;
  name: string;
  html: string;
}

export interface DashboardSaveRequest {
  id?: string;
  name: string;
  title?: string;
  description?: string;
  html?: string;
}

export interface FlowWireConfig {
  cron?: string;
  timezone?: string;
  text?: string;
  model?: string;
  skillIDs?: string[];
  agentIDs?: string[];
  vizMode?: string;
  dashboardID?: string;
  theme?: string;
  catalogID?: string;
}

export type FlowWireNodeKind = 'schedule-trigger' | 'ai' | 'landscape' | 'visualization';

export interface FlowWireNode {
  id: string;
  kind: FlowWireNodeKind;
  config: FlowWireConfig;
  position?: { x: number; y: number };
}

export interface FlowWireEdge {
  source: string;
  target: string;
}

export interface FlowWireDef {
  id: string;
  name: string;
  version: number;
  nodes: FlowWireNode[];
  edges: FlowWireEdge[];
  /** Opaque to the editor. */
  watcher?: unknown;
}

export interface FlowRegisterResult {
  ok: true;
  id: string;
}

export interface FlowRunSummary {
  runId: string;
  flowId: string;
  status: string;
  delivered: boolean;
  suppressedReason?: string;
}

export interface FlowRunResult extends FlowRunSummary {
  output?: string;
  reportHtml?: string;
  chatId?: string;
}

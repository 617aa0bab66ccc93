// Knowledge base, document library, session notes, connectors and memory.
import type { ConnectorKind } from './settings';

export interface KBState {
  ready: boolean;
  scope?: string;
  systemId?: string;
  client?: string;
  lastRun?: {
    runId: string;
    scope: string;
    systemId?: string;
    client?: string;
    startedAt?: string;
    added: number;
    updated: number;
    deleted: number;
    unchanged: number;
    skipped: number;
  };
  counts: { objects: number; edges: number; config: number };
  docs?: KBDocSummary[];
  systems?: { systemId: string; client?: string; success: boolean; state?: string | KBState }[];
}

export interface KBSyncRequest {
  scope: string;
  scopeKind?: string;
  systemIds?: string[];
}

export interface KBQueryRequest {
  scope: string;
  kind: string;
  entityId?: string;
  entityType?: string;
  objectType?: string;
  package?: string;
  table?: string;
}

export interface KBEntity {
  id: string;
  type: 'AbapObject' | 'ConfigNode' | (string & {});
  objectType?: string;
  package?: string;
  table?: string;
  /** A config node's key fields, or one key text. */
  key?: string | Record<string, string>;
  value?: string;
  provenance: { source: string; observedAt?: string; trace?: string };
}

export interface KBQueryResponse {
  kind: string;
  entities: KBEntity[];
}

export interface KBDocSummary {
  kind: string;
  name: string;
}

export interface KBDoc {
  kind: string;
  name: string;
  content: string;
}

export interface KBAgents {
  scope: string;
  ready: boolean;
  generatedAt?: string;
  scopeIds?: string[];
  agents?: { scopeId: string; tools?: string[]; hasSkill: boolean }[];
}

export interface DocLibDocument {
  id: string;
  name: string;
  kind: string;
  bytes: number;
  sha256: string;
  chunks: number;
  status: string;
  /** Milliseconds since the epoch. */
  ingestedAt: number;
  [key: string]: unknown;
}

export interface DocLibSearchHit {
  docId: string;
  docName: string;
  title: string;
  body: string;
  distance: number;
  sourceUri: string;
}

export interface DocLibStatus {
  available: boolean;
  backend: string;
  documents: number;
  chunks: number;
  staleChunks: number;
}

export interface NoteSummary {
  name: string;
  category?: string;
  summary: string;
  updatedAt?: string;
}

export interface Note {
  name: string;
  category?: string;
  content: string;
  updatedAt?: string;
}

export interface ConnectorSummary {
  id: string;
  name?: string;
  kind: ConnectorKind;
  type?: string;
  enabled: boolean;
  ready: boolean;
  reason?: string;
}

export interface ConnectorDetail extends ConnectorSummary {
  baseUrl?: string;
  hasToken: boolean;
  params?: Record<string, string>;
  headerNames?: string[];
  usesBuiltinClient?: boolean;
}

export interface ConnectorTestResult {
  ok: boolean;
  reason?: string;
}

export interface ConnectorResourceView {
  id: string;
  kind: string;
  title: string;
  summary?: string;
  url?: string;
  content?: string;
  fetchedAt?: string;
}

export interface ConnectorDocView {
  source: string;
  resource: string;
  kind: string;
  title: string;
  sections?: { heading: string; body: string }[];
}

export interface ConnectorOAuthStart {
  authUrl: string;
  state: string;
}

export interface MindGraphRequest {
  focus?: string;
  hops?: number;
  minWeight?: number;
  limit?: number;
}

export interface MindGraphNode {
  id: string;
  kind?: string;
  name?: string;
  system?: string;
  heat: number;
}

export interface MindGraphLink {
  source: string;
  target: string;
  kind?: string;
  weight: number;
}

export interface MindGraph {
  focus?: string;
  nodes: MindGraphNode[];
  links: MindGraphLink[];
}

export interface MindSaveTurn {
  role: 'user' | 'assistant';
  content: string;
}

export interface MindSummaryResult {
  ok: boolean;
  error?: string;
}

export interface MindSession {
  id: string;
  title: string;
  /** Milliseconds since the epoch. */
  startedAt: number;
  /** Milliseconds since the epoch. */
  updatedAt: number;
  eventCount: number;
  pinned: boolean;
}

export interface MindEvent {
  id: string;
  sessionId: string;
  seq: number;
  type: string;
  payload?: unknown;
  /** Milliseconds since the epoch. */
  ts: number;
}

export interface MindSessionDetail {
  id: string;
  title: string;
  summary: string;
  events: MindEvent[];
}

export interface MindHealth {
  brainWired: boolean;
  captureFailures: number;
  lastCaptureError?: string;
}

// Coding runs and process triage.
export type CodingHandoffMode = 'apply' | 'spec-first';

export interface CodingHandoffOverride {
  override: true;
  overrideReason?: string;
  actor?: string;
  verifyMode?: 'default' | 'strict' | 'permissive';
}

export interface CodingPlanArtifact {
  schemaVersion: string;
  packageDigest: string;
  source: string;
  objects: unknown[];
  workItems: unknown[];
  testPlan: unknown;
  generatedAt: string;
}

export interface CodingRunReadiness {
  ready: boolean;
  blocking?: string[];
  warnings?: string[];
  overridden?: boolean;
}

export interface CodingRunPackage {
  schemaVersion: string;
  packageId: string;
  projectId: string;
  [key: string]: unknown;
}

export interface CodingRunView {
  runId?: string;
  projectId: string;
  briefId?: string;
  phase: string;
  status: string;
  package: CodingRunPackage;
  readiness: CodingRunReadiness;
  pendingApproval?: { requestId: string; kind: string; digest: string };
  plan?: CodingPlanArtifact;
  lastSeq?: number;
  createdAt?: string;
  updatedAt?: string;
}

export interface CodingRunSummary {
  runId: string;
  projectId?: string;
  briefId?: string;
  phase: string;
  status: string;
  createdAt?: string;
  updatedAt?: string;
}

export interface CodingRunApproveRequest {
  requestId: string;
  digest?: string;
  actor?: string;
  approve?: boolean;
  reason?: string;
  [key: string]: unknown;
}

export interface CodingRunRespondRequest {
  requestId?: string;
  response?: string;
  text?: string;
  actor?: string;
  [key: string]: unknown;
}

export interface CodingRunEvent {
  seq: number;
  kind: string;
  transition?: string;
  phase: string;
  occurredAt: string;
}

export interface CodingStreamFrame {
  seq: number;
  kind: 'event' | 'output';
  event?: CodingRunEvent;
  stream?: string;
  text?: string;
  ts?: string;
}

export interface CodingRunSnapshot {
  lastSeq: number;
  phase: string;
}

export interface CodingBulkDeleteResult {
  deleted?: string[];
  failed?: { runId: string; error: string }[];
}

export interface ProcessTriageRequest {
  module?: string;
  documentType?: string;
  documentNumber?: string;
  problemText?: string;
}

export interface ProcessTriageResult {
  html: string;
  report: {
    subject: unknown;
    findings: unknown[];
    rootCause: { hypotheses: unknown[] };
    critique: { verdict: string; issues: unknown[] };
    resolution: { summary: string; steps: unknown[] };
  };
}

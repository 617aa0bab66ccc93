// Projects and their build briefs.
export interface Project {
  id: string;
  name: string;
  path: string;
  createdAt?: string;
}

export interface ProjectListResponse {
  projects: Project[];
}

export interface ProjectCreateRequest {
  name: string;
}

export interface ProjectSpec {
  projectId: string;
  path: string;
  content: string;
}

export interface ProjectSpecSaveRequest {
  projectId: string;
  content: string;
}

export interface ProjectFilesResponse {
  projectId: string;
  files: { path: string; size?: number }[];
}

export interface ProjectFile {
  projectId: string;
  path: string;
  content: string;
}

export interface ProjectFileSaveRequest {
  projectId: string;
  path: string;
  content: string;
}

export interface ProjectActive {
  chatId?: string;
  projectId?: string;
}

export interface ProjectActiveRequest {
  chatId: string;
  /** Empty unlinks the chat. */
  projectId?: string;
}

export type BriefPhase =
  'discovery' | 'requirements' | 'acceptance' | 'design-ready' | 'implementation' | (string & {});

export interface BriefQuestion {
  id: string;
  category: string;
  text: string;
  blocking: boolean;
  status: string;
  answer?: string;
  askedAt: string;
  resolvedAt?: string;
}

export interface BriefRequirement {
  id: string;
  name: string;
  actor?: string;
  behavior?: string;
  acceptanceCriteria?: string[];
  sourceText?: string;
  status: string;
}

export interface BriefEvidence {
  id: string;
  source: string;
  summary: string;
  provenance?: string;
  systemId?: string;
  confidence?: number;
  stale?: boolean;
  recordedAt: string;
}

export interface BriefDesign {
  recommendation?: string;
  alternatives?: string[];
  risks?: string[];
  openQuestions?: string[];
  cleanCorePosture?: string;
  extensionApproach?: string;
  integrationPath?: string;
  securityModel?: string;
  deploymentNotes?: string;
  generatedAt?: string;
}

export interface BriefPlannedObject {
  name: string;
  type: string;
  package?: string;
  description?: string;
  sourceFile?: string;
  testFile?: string;
  dependencies?: string[];
  status?: string;
}

export interface BriefObjectPlan {
  objects: BriefPlannedObject[];
  activationOrder?: string[];
  validationGates?: string[];
  generatedAt?: string;
}

export interface BriefSession {
  id: string;
  projectId: string;
  projectName?: string;
  phase: BriefPhase;
  status: 'active' | 'completed' | 'abandoned';
  processDescription?: string;
  targetSystems?: string[];
  module?: string;
  questions: BriefQuestion[];
  requirements: BriefRequirement[];
  evidence: BriefEvidence[];
  design?: BriefDesign;
  objectPlan?: BriefObjectPlan;
  generatedFiles?: { path: string; hash?: string; bytes?: number; generatedAt?: string }[];
  validationResults?: {
    gate: string;
    status: string;
    detail?: string;
    errors?: string[];
    runAt?: string;
  }[];
  repairAttempts?: {
    attempt: number;
    errors?: string[];
    fixSummary?: string;
    status: string;
    runAt?: string;
  }[];
  memoryCandidates?: {
    id: string;
    type: string;
    summary: string;
    evidenceRef?: string;
    sanitized?: boolean;
    localOnly?: boolean;
    stagedAt?: string;
  }[];
  manifest?: { sessionId: string; schemaVersion: string; generatedAt: string; localOnly?: boolean };
  createdAt: string;
  updatedAt: string;
  version: number;
}

export interface BriefStartRequest {
  projectId: string;
  processDescription?: string;
  targetSystems?: string[];
  module?: string;
}

export interface BriefAskRequest {
  projectId: string;
  questions: { category: string; text: string; blocking?: boolean }[];
}

export interface BriefAnswerRequest {
  projectId: string;
  questionId: string;
  answer: string;
}

export interface BriefRequirementsRequest {
  projectId: string;
  requirements: {
    name: string;
    actor?: string;
    behavior?: string;
    acceptanceCriteria?: string[];
    sourceText?: string;
    status?: string;
  }[];
}

export interface BriefEvidenceRequest {
  projectId: string;
  evidence: {
    source?: string;
    summary: string;
    provenance?: string;
    systemId?: string;
    confidence?: number;
    stale?: boolean;
  }[];
}

export interface BriefDesignRequest extends Omit<BriefDesign, 'generatedAt'> {
  projectId: string;
}

export interface BriefObjectPlanRequest {
  projectId: string;
  objects: BriefPlannedObject[];
  activationOrder?: string[];
  validationGates?: string[];
}

export interface BriefGeneratedFilesRequest {
  projectId: string;
  files: { path: string; hash?: string; bytes?: number }[];
}

export interface BriefValidationRequest {
  projectId: string;
  results: { gate: string; status: string; detail?: string; errors?: string[] }[];
}

export interface BriefRepairRequest {
  projectId: string;
  status: string;
  errors?: string[];
  fixSummary?: string;
}

export interface BriefMemoryRequest {
  projectId: string;
  candidates: { type: string; summary: string; evidenceRef?: string }[];
}

export interface BriefSpecView {
  projectId: string;
  path: string;
  content: string;
}

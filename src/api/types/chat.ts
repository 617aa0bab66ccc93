// Chat requests, reply events, the persisted chat tree and what a chat attaches.
import type { JsonObject } from './engine';

export interface Skill {
  id: string;
  title: string;
  description: string;
  icon: string;
  domain: string;
  [key: string]: unknown;
}

export interface SkillsResponse {
  skills: Skill[];
  domains: string[];
  byDomain: Record<string, Skill[]>;
}

export interface Agent {
  id: string;
  title: string;
  description: string;
  icon: string;
  category: string;
  persona?: string;
  [key: string]: unknown;
}

export interface AgentsResponse {
  agents: Agent[];
  categories: string[];
  byCategory: Record<string, Agent[]>;
}

export type FitGapClassification = 'Fit' | 'Partial Fit' | 'Gap' | 'Decision Required' | 'Unclear';

export interface FitGapConfidence {
  score?: number;
  level?: string;
  reasons?: string[];
}

export interface FitGapInput {
  requirementsRaw: string;
  scope?: string;
}

export interface FitGapRequirement {
  id: string;
  text: string;
  processArea?: string;
  acceptanceCriteria?: string[];
  assumptions?: string[];
  confidence?: FitGapConfidence;
}

export interface FitGapRow {
  id: string;
  requirementId: string;
  classification: FitGapClassification;
  sourceBehavior?: string;
  targetCapability?: string;
  standardOrTemplateFit?: string;
  gapType?: string;
  recommendation?: string;
  confidence?: FitGapConfidence;
  evidenceStrength?: string;
  evidenceRefs?: string[];
  cleanCoreOptions?: string[];
  validationQuestions?: string[];
  rationale?: string;
  caveats?: string[];
  governanceFlags?: string[];
  impact?: string;
  testScope?: string;
}

export interface FitGapReport {
  runId: string;
  scope: string;
  requirements: FitGapRequirement[];
  fitGapMatrix: FitGapRow[];
  sourceSystemSnapshot: { systemId: string; [key: string]: unknown };
  targetSystemSnapshot: { systemId: string; [key: string]: unknown };
  openQuestions?: string[];
  assumptions?: string[];
  evidencePack?: unknown;
  generatedAt?: string;
}

export interface FitGapAnalyzeResult {
  report: FitGapReport;
  explanation?: string;
  evidenceSources?: unknown[];
  caveats?: string[];
  results?: unknown;
  audit?: unknown;
  reason?: string;
  confidence?: FitGapConfidence;
}

export interface Attachment {
  id?: string;
  name: string;
  size?: number;
  mime?: string;
  text?: string;
  ocrPending?: boolean;
}

export interface OCRTextResult {
  state: 'pending' | 'done' | 'failed';
  text?: string;
  source?: string;
}

export type ChatRole = 'system' | 'user' | 'assistant' | 'tool';

export interface ChatMessage {
  role: ChatRole;
  content: string;
}

export interface ChatAttachment {
  id?: string;
  name: string;
  text?: string;
}

export interface ChatRequest {
  messages: ChatMessage[];
  skillIds?: string[];
  agentIds?: string[];
  /** Id of the skill the bridge auto-activated on an earlier turn, reused without classifying again. */
  autoSkill?: string;
  skipAutoAttach?: boolean;
  model?: string;
  attachments?: ChatAttachment[];
  systemIds?: string[];
  connectorIds?: string[];
  chatId?: string;
  buildMode?: boolean;
  projectId?: string;
  planMode?: boolean;
  webSearch?: boolean;
  /** Declared by the bridge; the chat view never sends it. */
  agentId?: string;
  /** Declared by the bridge; the chat view never sends it. */
  scope?: string;
}

export interface AutoActivatedSkill {
  id: string;
  title: string;
  icon: string;
  reason?: string;
  confidence?: number;
}

export interface AutoSkillSkip {
  source:
    | 'skip-stage1'
    | 'skip-stage1-confidence'
    | 'skip-stage2-confidence'
    | 'skip-stage2'
    | 'skip-stage1-empty'
    | (string & {});
  confidence?: number;
  reason?: string;
}

export interface InviteProposal {
  kind: 'skill' | 'agent';
  id: string;
  title: string;
  icon: string;
  reason?: string;
  confidence?: number;
}

export type ToolAttemptPhase = 'clean_error' | 'rewritten' | 'retried';

export interface ToolAttempt {
  phase: ToolAttemptPhase;
  attempt: number;
  cleanError?: string;
  rewritten?: JsonObject;
  ok?: boolean;
  result?: string;
}

export interface ChatEventMeta {
  kind: 'meta';
  personaId: string;
  scope: string;
  model: string;
  skillIds?: string[];
  agentIds?: string[];
  systemIds?: string[];
  autoActivatedSkill?: AutoActivatedSkill;
  autoSkillSkip?: AutoSkillSkip;
}
export interface ChatEventAssistant {
  kind: 'assistant';
  text: string;
  step: number;
}
export interface ChatEventToolCall {
  kind: 'tool_call';
  toolCallId: string;
  toolName: string;
  arguments: JsonObject;
  step: number;
  systemId?: string;
}
export interface ChatEventToolResult {
  kind: 'tool_result';
  toolCallId: string;
  toolName: string;
  result: string;
  isError: boolean;
  denied: boolean;
  step: number;
  systemId?: string;
}
export interface ChatEventToolAttempt {
  kind: 'tool_attempt';
  toolCallId: string;
  phase: ToolAttemptPhase;
  attempt: number;
  cleanError?: string;
  rewritten?: JsonObject;
  ok?: boolean;
  result?: string;
  systemId?: string;
}
export interface ChatEventDone {
  kind: 'done';
  text: string;
  steps: number;
}
export interface ChatEventPlanProposed {
  kind: 'plan_proposed';
  text: string;
  step: number;
}
export interface ChatEventInviteProposed {
  kind: 'invite_proposed';
  proposal: InviteProposal;
  step?: number;
}
export interface ChatEventCompacted {
  kind: 'compacted';
  phase: string;
  beforeTokens: number;
  afterTokens: number;
  budget: number;
  recovered: boolean;
}
export interface ChatEventUsage {
  kind: 'usage';
  promptTokens: number;
  completionTokens: number;
  totalTokens: number;
  step?: number;
}
export interface ChatEventPromptEstimate {
  kind: 'prompt_estimate';
  tokens: number;
  contextWindow: number;
  model: string;
}
export interface ChatEventError {
  kind: 'error';
  err: string;
}

/** One event of a chat reply; the SSE frame's event name is the kind. */
export type ChatEvent =
  | ChatEventMeta
  | ChatEventAssistant
  | ChatEventToolCall
  | ChatEventToolResult
  | ChatEventToolAttempt
  | ChatEventDone
  | ChatEventPlanProposed
  | ChatEventInviteProposed
  | ChatEventCompacted
  | ChatEventUsage
  | ChatEventPromptEstimate
  | ChatEventError;

export type ChatEventKind = ChatEvent['kind'];

export interface CompactMsg {
  role: string;
  content: string;
}

export interface ChatCompactRequest {
  messages: CompactMsg[];
  model?: string;
  contextWindow?: number;
  reserve?: number;
}

export interface ChatCompactView {
  messages: CompactMsg[];
  beforeTokens: number;
  afterTokens: number;
  budget: number;
  dropped: number;
}

export interface ChatToolInteraction {
  toolCallId: string;
  toolName: string;
  args?: JsonObject;
  result?: string;
  isError?: boolean;
  denied?: boolean;
  systemId?: string;
  attempts?: ToolAttempt[];
}

export interface ChatTurnUsage {
  promptTokens: number;
  completionTokens: number;
  totalTokens: number;
}

export interface ChatTurnPromptEstimate {
  tokens: number;
  contextWindow: number;
}

export interface ChatTurn {
  id: string;
  role: 'user' | 'assistant';
  content: string;
  tools?: ChatToolInteraction[];
  pending?: boolean;
  error?: string;
  stopped?: boolean;
  createdAt?: string;
  plan?: { text: string; status: 'pending' | 'approved' };
  invite?: { proposal: InviteProposal; status: 'pending' };
  usage?: ChatTurnUsage;
  promptEstimate?: ChatTurnPromptEstimate;
}

export interface Chat {
  id: string;
  title: string;
  turns: ChatTurn[];
  createdAt?: string;
  updatedAt?: string;
  /** Attached SAP system ids. */
  systemIds?: string[];
  skillIds?: string[];
  agentIds?: string[];
  connectorIds?: string[];
}

export interface ChatWorkspace {
  id: string;
  name: string;
  chats: Chat[];
  createdAt?: string;
  updatedAt?: string;
}

export interface ChatTree {
  workspaces: ChatWorkspace[];
  activeWorkspaceId: string;
  activeChatId: string;
}

import type { Attachment, ChatAttachment, ChatMessage, ChatRequest, ChatTurn } from '../../api';
import { prefixFold } from '../../kit';

export interface TextMessage {
  role: 'user' | 'assistant';
  content: string;
}

/** Whether a turn is part of the conversation the bridge sees: text turns only, never failed replies. */
export const inHistory = (t: ChatTurn): boolean =>
  !!t.content && (t.role === 'user' || (t.role === 'assistant' && !t.error));

/** The conversation as the bridge sees it: text turns only, never tools or failed replies. */
export function historyFrom(turns: readonly ChatTurn[]): TextMessage[] {
  const out: TextMessage[] = [];
  for (const t of turns) if (inHistory(t)) out.push({ role: t.role, content: t.content });
  return out;
}

// Kept per prefix of the turns: a streaming reply does not search a long chat again.
const anyPlanPending = prefixFold<ChatTurn, boolean>(
  (found, t) => found || t.plan?.status === 'pending',
  false,
);

export const planPending = (turns: readonly ChatTurn[]): boolean => anyPlanPending(turns);

export interface SendGateInput {
  llmReady: boolean;
  attachments: readonly Attachment[];
  planPending: boolean;
  /** A send, plan approval or invitation answer is under way. */
  sendPending?: boolean;
  text: string;
}

/** Why Send is blocked, the first reason that applies; empty when it is allowed. */
export function sendDisabledReason({
  llmReady,
  attachments,
  planPending,
  sendPending = false,
  text,
}: SendGateInput): string {
  if (!llmReady) return 'Configure your LLM provider in Settings to chat';
  if (sendPending || attachments.some((a) => a.ocrPending))
    return 'Waiting for attachment text extraction…';
  if (planPending) return 'Approve or cancel the proposed plan to continue';
  if (text.trim() === '' && attachments.length === 0) return 'Type a message';
  return '';
}

export function userTurn(id: string, text: string, chips: readonly Attachment[]): ChatTurn {
  const turn: ChatTurn = { id, role: 'user', content: text };
  if (chips.length > 0) {
    // `files` is what the transcript shows; `attachments` is what a regenerate sends again.
    turn.tools = [
      {
        toolCallId: 'attach',
        toolName: 'attached',
        args: { files: chips.map((c) => c.name), attachments: chips.map(toChatAttachment) },
      },
    ];
  }
  return turn;
}

/** The files a stored user turn was sent with; records without ids (older chats) give none. */
export function sentAttachments(turn: ChatTurn): ChatAttachment[] {
  const record = turn.tools?.find((t) => t.toolName === 'attached');
  const list = record?.args?.attachments;
  if (!Array.isArray(list)) return [];
  const out: ChatAttachment[] = [];
  for (const a of list as unknown[]) {
    if (typeof a !== 'object' || a === null) continue;
    const { id, name, text } = a as Record<string, unknown>;
    if (typeof id !== 'string' || id === '' || typeof name !== 'string') continue;
    out.push(typeof text === 'string' ? { id, name, text } : { id, name });
  }
  return out;
}

export function pendingAssistantTurn(id: string): ChatTurn {
  return { id, role: 'assistant', content: '', pending: true, tools: [] };
}

export const toChatAttachment = (a: Attachment): ChatAttachment => ({
  id: a.id,
  name: a.name,
  text: a.text,
});

export interface RequestInput {
  chatId: string;
  messages: ChatMessage[];
  attachments: ChatAttachment[];
  model: string;
  systemIds: readonly string[];
  planMode: boolean;
  /** Override lists of an invitation answer; otherwise the chat's attached lists. */
  skillIds: readonly string[];
  agentIds: readonly string[];
  skipAutoAttach?: boolean;
  autoSkillOn: boolean;
  autoActivatedSkillId?: string;
  connectorIds: readonly string[];
  buildMode: boolean;
  projectId: string;
  webSearch: boolean;
}

/** The request exactly as it goes on the wire; absent fields are left out. */
export function buildChatRequest(i: RequestInput): ChatRequest {
  const req: ChatRequest = { messages: i.messages };
  if (i.skillIds.length > 0) req.skillIds = [...i.skillIds];
  if (i.agentIds.length > 0) req.agentIds = [...i.agentIds];
  if (
    i.skillIds.length === 0 &&
    i.agentIds.length === 0 &&
    i.autoSkillOn &&
    i.autoActivatedSkillId
  ) {
    req.autoSkill = i.autoActivatedSkillId;
  }
  if (i.skipAutoAttach) req.skipAutoAttach = true;
  if (i.model) req.model = i.model;
  req.attachments = i.attachments;
  if (i.systemIds.length > 0) req.systemIds = [...i.systemIds];
  req.connectorIds = [...i.connectorIds];
  req.chatId = i.chatId;
  const linked = i.projectId !== '';
  req.buildMode = i.buildMode && linked;
  if (linked) req.projectId = i.projectId;
  req.planMode = i.planMode;
  req.webSearch = i.webSearch;
  return req;
}

export const approvedPlanMessage = (text: string): string =>
  `Approved plan:\n\n${text}\n\nProceed with these steps.`;

/** The index of the last assistant turn and of the nearest user turn before it, or null. */
export function regenerateCut(turns: readonly ChatTurn[]): number | null {
  let a = -1;
  for (let i = turns.length - 1; i >= 0; i--) {
    if (turns[i]!.role === 'assistant') {
      a = i;
      break;
    }
  }
  if (a < 0) return null;
  for (let u = a - 1; u >= 0; u--) if (turns[u]!.role === 'user') return u;
  return null;
}

/** Appends an id unless present: accepting an invitation only ever adds. */
export const withId = (ids: readonly string[], id: string): string[] =>
  ids.includes(id) ? [...ids] : [...ids, id];

export const toggleId = (ids: readonly string[], id: string): string[] =>
  ids.includes(id) ? ids.filter((x) => x !== id) : [...ids, id];

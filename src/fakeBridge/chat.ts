import type { BriefSession, ChatEvent, ChatEventMeta, ChatRequest } from '../api';
import { contextWindow, estimateTokens } from '../contextTokens';
import type { FakeState } from './state';
import { abortError, clone, nowIso, wait } from './util';

type Msg = { role: 'user' | 'assistant' | 'system'; content: string };

export const INVITED_SKILL = {
  id: 'system-health-check',
  title: 'System Health Check',
  icon: '🩺',
  reason: 'background job question',
  confidence: 0.86,
};

export const BRIEF_OPENING_TEXT = [
  "I'll help you build a complete specification through a few rounds of questions. Let's start with Discovery.",
  '',
  "I've opened two questions for you:",
  '- [goals] What is the primary goal of this project? (blocking)',
  '- [actors] Who are the main users or actors involved? (blocking)',
  '',
  "Answer these and I'll capture them as requirements.",
].join('\n');

export const BRIEF_FOLLOW_UP_TEXT =
  "Got it. I've updated the specification with your answer. Let me ask the next clarifying question to continue building out the spec.";

export const STARTER_SPEC_TEXT =
  [
    "Here's a starter spec for this project.",
    '',
    '```spec',
    '# Project',
    '',
    '## Overview',
    '_(Describe the goal.)_',
    '',
    '## Goals',
    '- Ship the first requirement',
    '',
    '## Open questions',
    '- Which SAP system is the target?',
    '```',
  ].join('\n') + '\n';

export const PLAN_TEXT = [
  'Goal: add a validation method to ZCL_DEMO_PLAN.',
  '',
  'Steps:',
  '- GetClass ZCL_DEMO_PLAN — confirm the method surface',
  '- Add a validate() method guarding the existing entry point',
  '- Activate and re-run the unit test',
  '',
  'Risk: low — additive method, no signature change to existing callers.',
].join('\n');

/** Every role but "assistant" counts as the user, a missing content as empty. */
export function asEstimatorMessages(messages: { role?: string; content?: string }[]): Msg[] {
  return messages.map((m) => ({
    role: m.role === 'assistant' ? 'assistant' : 'user',
    content: m.content ?? '',
  }));
}

function briefReplyText(s: FakeState, projectId: string): string {
  const brief = s.briefs.get(projectId);
  if (!brief || brief.status !== 'active') return STARTER_SPEC_TEXT;
  if (brief.questions.length > 0) return BRIEF_FOLLOW_UP_TEXT;
  const askedAt = nowIso();
  const opened: BriefSession['questions'] = [
    {
      id: 'q-1',
      category: 'goals',
      text: 'What is the primary goal of this project?',
      blocking: true,
      status: 'open',
      askedAt,
    },
    {
      id: 'q-2',
      category: 'actors',
      text: 'Who are the main users or actors involved?',
      blocking: true,
      status: 'open',
      askedAt,
    },
  ];
  brief.questions.push(...opened);
  brief.version += 1;
  brief.updatedAt = askedAt;
  return BRIEF_OPENING_TEXT;
}

/** The canned reply, reshaped by the request's flags. */
export function cannedReply(s: FakeState, req: ChatRequest): ChatEvent[] {
  const skillIds = req.skillIds ?? [];
  const agentIds = req.agentIds ?? [];
  // A re-sent request after Dismiss skips auto-attach; offering the same skill again would loop.
  const mayAttach = skillIds.length === 0 && agentIds.length === 0 && !req.skipAutoAttach;
  const systemIds = req.systemIds ?? [];
  const onSystem = systemIds[0] ? { systemId: systemIds[0] } : {};
  const model = req.model ? req.model : 'gpt-4o-mini';

  const meta: ChatEventMeta = {
    kind: 'meta',
    personaId: 'developer',
    scope: 'code',
    model: 'stub',
    skillIds: [...skillIds],
    agentIds: [...agentIds],
  };
  if (systemIds.length > 0) meta.systemIds = [...systemIds];
  if (mayAttach) meta.autoActivatedSkill = { ...INVITED_SKILL };

  let doneText = 'T001 has 2 company codes.';
  if (req.buildMode && req.projectId) doneText = briefReplyText(s, req.projectId);

  let last: ChatEvent = { kind: 'done', text: doneText, steps: 2 };
  if (req.planMode) last = { kind: 'plan_proposed', text: PLAN_TEXT, step: 2 };
  else if (s.opts.chatInvite && mayAttach) {
    last = { kind: 'invite_proposed', proposal: { kind: 'skill', ...INVITED_SKILL }, step: 2 };
  }

  const tokens = Math.round(2 * estimateTokens(asEstimatorMessages(req.messages ?? [])));
  return [
    meta,
    { kind: 'prompt_estimate', tokens, contextWindow: contextWindow(model), model },
    {
      kind: 'tool_call',
      toolCallId: 'c1',
      toolName: 'GetTable',
      arguments: { table_name: 'T001' },
      step: 1,
      ...onSystem,
    },
    {
      kind: 'tool_result',
      toolCallId: 'c1',
      toolName: 'GetTable',
      result: 'BUKRS=1000,1100',
      isError: false,
      denied: false,
      step: 1,
      ...onSystem,
    },
    { kind: 'usage', promptTokens: 320, completionTokens: 18, totalTokens: 338, step: 1 },
    last,
  ];
}

/** Streams the final answer as two assistant chunks right before its done frame. */
export function chunkAnswer(frames: ChatEvent[]): ChatEvent[] {
  const out: ChatEvent[] = [];
  for (const f of frames) {
    if (f.kind === 'done' && f.text !== '') {
      const m = Math.max(1, Math.floor(f.text.length / 2));
      out.push({ kind: 'assistant', text: f.text.slice(0, m), step: 2 });
      out.push({ kind: 'assistant', text: f.text.slice(m), step: 2 });
    }
    out.push(f);
  }
  return out;
}

export const PACE_AFTER_TOOL_CALL_MS = 450;
export const PACE_MS = 120;

async function deliverPaced(
  frames: ChatEvent[],
  onEvent: (e: ChatEvent) => void,
  signal?: AbortSignal,
) {
  for (let i = 0; i < frames.length; i++) {
    const prev = frames[i - 1];
    if (prev) {
      await wait(prev.kind === 'tool_call' ? PACE_AFTER_TOOL_CALL_MS : PACE_MS, signal);
      if (signal?.aborted) throw abortError();
    }
    onEvent(clone(frames[i] as ChatEvent));
  }
}

function hold(signal?: AbortSignal): Promise<string> {
  return new Promise((_resolve, reject) => {
    if (!signal) return;
    if (signal.aborted) return reject(abortError());
    signal.addEventListener('abort', () => reject(abortError()), { once: true });
  });
}

export async function fakeChat(
  s: FakeState,
  req: ChatRequest,
  onEvent: (e: ChatEvent) => void,
  signal?: AbortSignal,
): Promise<string> {
  s.lastChatRequest = clone(req);
  const custom = s.opts.chatEvents;
  const frames = custom ? clone(custom) : cannedReply(s, req);
  const final = frames[frames.length - 1];
  const result = final?.kind === 'done' ? final.text : '';

  if (!custom && s.opts.chatPaced) await deliverPaced(chunkAnswer(frames), onEvent, signal);
  else for (const f of frames) onEvent(clone(f));

  if (s.opts.chatBlock) return hold(signal);
  return result;
}

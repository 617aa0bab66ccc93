import type { ChatEvent, ChatToolInteraction, ChatTurn } from '../../api';

const TERMINAL = new Set<ChatEvent['kind']>(['done', 'error', 'plan_proposed', 'invite_proposed']);

/** Events that complete a turn or pause it for a decision; all others stream into it. */
export function isTerminalEvent(e: ChatEvent): boolean {
  return TERMINAL.has(e.kind);
}

/** Shown on a turn whose stream ended without any terminal event. */
export const CUT_OFF_ERROR = 'The reply ended before it was complete. Regenerate to try again.';

function patchTool(
  turn: ChatTurn,
  toolCallId: string,
  patch: (tool: ChatToolInteraction) => ChatToolInteraction,
): ChatTurn {
  const tools = turn.tools;
  const i = tools ? tools.findIndex((t) => t.toolCallId === toolCallId) : -1;
  if (!tools || i === -1) return turn;
  const next = tools.slice();
  next[i] = patch(tools[i]!);
  return { ...turn, tools: next };
}

/**
 * How one event changes the pending assistant turn of its reply. Kinds that do not
 * touch the turn ("meta", "compacted") give back the same turn.
 */
export function applyChatEvent(turn: ChatTurn, e: ChatEvent): ChatTurn {
  switch (e.kind) {
    case 'meta':
    case 'compacted':
      return turn;
    case 'assistant':
      if (!e.text) return turn;
      return { ...turn, content: turn.content ? turn.content + e.text : e.text };
    case 'tool_call': {
      const tool: ChatToolInteraction = {
        toolCallId: e.toolCallId,
        toolName: e.toolName,
        args: e.arguments,
      };
      if (e.systemId !== undefined) tool.systemId = e.systemId;
      return { ...turn, tools: [...(turn.tools ?? []), tool] };
    }
    case 'tool_result':
      return patchTool(turn, e.toolCallId, (t) => ({
        ...t,
        result: e.result,
        isError: e.isError,
        denied: e.denied,
        ...(e.systemId !== undefined ? { systemId: e.systemId } : {}),
      }));
    case 'tool_attempt':
      return patchTool(turn, e.toolCallId, (t) => ({
        ...t,
        attempts: [
          ...(t.attempts ?? []),
          {
            phase: e.phase,
            attempt: e.attempt,
            cleanError: e.cleanError,
            rewritten: e.rewritten,
            ok: e.ok,
            result: e.result,
          },
        ],
        ...(e.systemId !== undefined ? { systemId: e.systemId } : {}),
      }));
    case 'done':
      return { ...turn, content: e.text ? e.text : turn.content, pending: false };
    case 'usage': {
      const u = turn.usage ?? { promptTokens: 0, completionTokens: 0, totalTokens: 0 };
      return {
        ...turn,
        usage: {
          promptTokens: u.promptTokens + (e.promptTokens || 0),
          completionTokens: u.completionTokens + (e.completionTokens || 0),
          totalTokens: u.totalTokens + (e.totalTokens || 0),
        },
      };
    }
    case 'prompt_estimate':
      return { ...turn, promptEstimate: { tokens: e.tokens, contextWindow: e.contextWindow } };
    case 'plan_proposed': {
      const content = e.text ? e.text : turn.content;
      return { ...turn, content, pending: false, plan: { text: content, status: 'pending' } };
    }
    case 'invite_proposed':
      return {
        ...turn,
        content: '',
        pending: false,
        invite: { proposal: e.proposal, status: 'pending' },
      };
    case 'error':
      return { ...turn, pending: false, error: e.err };
    default: {
      // A kind from a newer bridge that slipped past the client changes nothing.
      const never: never = e;
      void never;
      return turn;
    }
  }
}

/** The live-status announcement of an event, or null: only completions and failures speak. */
export function liveStatusFor(e: ChatEvent): string | null {
  switch (e.kind) {
    case 'done':
      return 'Reply ready.';
    case 'plan_proposed':
      return 'Plan proposed — awaiting approval.';
    case 'invite_proposed':
      return `Invite — bring in ${e.proposal.title}?`;
    case 'error':
      return 'Reply failed.';
    default:
      return null;
  }
}

export type ReplyOutcome =
  | { kind: 'ended'; sawTerminal: boolean }
  | { kind: 'aborted' }
  | { kind: 'failed'; message: string };

/** A turn never stays pending once its reply has ended. */
export function settleTurn(turn: ChatTurn, outcome: ReplyOutcome): ChatTurn {
  switch (outcome.kind) {
    case 'ended':
      if (outcome.sawTerminal && !turn.pending) return turn;
      if (outcome.sawTerminal) return { ...turn, pending: false };
      return { ...turn, pending: false, error: CUT_OFF_ERROR };
    case 'aborted':
      return { ...turn, pending: false, stopped: true };
    case 'failed':
      return { ...turn, pending: false, error: outcome.message };
    default: {
      const never: never = outcome;
      return never;
    }
  }
}

export function isAbortError(e: unknown): boolean {
  return typeof e === 'object' && e !== null && (e as { name?: unknown }).name === 'AbortError';
}

export function errorMessage(e: unknown): string {
  if (e instanceof Error) return e.message || e.name;
  return typeof e === 'string' ? e : String(e);
}

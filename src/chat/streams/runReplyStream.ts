import type {
  ChatEvent,
  ChatEventMeta,
  ChatEventPromptEstimate,
  ChatRequest,
  ChatTurn,
} from '../../api';
import type { ToastInput } from '../../kit';
import type { ChatStreamsApi } from './ChatStreamManager';
import { compactionNotice } from './compaction';
import {
  applyChatEvent,
  errorMessage,
  isAbortError,
  isTerminalEvent,
  liveStatusFor,
  settleTurn,
  type ReplyOutcome,
} from './events';

export interface ReplyEffects {
  /** Toasts (compaction notices); raised even after the user has left the chat. */
  notify?: (toast: ToastInput) => void;
  /** Effects on the chat view that started the reply; dropped once it is gone. */
  view?: () => ReplyViewEffects | null;
}

export interface ReplyViewEffects {
  onMeta?: (e: ChatEventMeta) => void;
  onPromptEstimate?: (e: ChatEventPromptEstimate) => void;
  /** The chat view's visually hidden status region. */
  announce?: (text: string) => void;
}

function patchTurn(
  turns: ChatTurn[],
  turnId: string,
  patch: (t: ChatTurn) => ChatTurn,
): ChatTurn[] {
  // From the end: the streaming turn is the last or near it, however long the chat.
  let i = turns.length - 1;
  while (i >= 0 && turns[i]!.id !== turnId) i--;
  if (i === -1) return turns;
  const next = patch(turns[i]!);
  if (next === turns[i]) return turns;
  const copy = turns.slice();
  copy[i] = next;
  return copy;
}

/**
 * Streams one reply into the pending assistant turn `turnId` of chat `chatId` and
 * settles that turn however the reply ends (done, failed, stopped or cut off). The
 * turn is found by id among its own chat's turns; when it is gone, changes drop.
 */
export async function runReplyStream(
  api: Pick<ChatStreamsApi, 'streamChat' | 'setTurnsFor'>,
  chatId: string,
  turnId: string,
  request: ChatRequest,
  effects: ReplyEffects = {},
): Promise<ReplyOutcome> {
  const setTurns = api.setTurnsFor(chatId);
  let sawTerminal = false;
  const onEvent = (e: ChatEvent) => {
    if (isTerminalEvent(e)) sawTerminal = true;
    setTurns((turns) => patchTurn(turns, turnId, (t) => applyChatEvent(t, e)));
    if (e.kind === 'compacted') effects.notify?.(compactionNotice(e));
    const view = effects.view?.();
    if (!view) return;
    if (e.kind === 'meta') view.onMeta?.(e);
    if (e.kind === 'prompt_estimate') view.onPromptEstimate?.(e);
    const status = liveStatusFor(e);
    if (status) view.announce?.(status);
  };
  let outcome: ReplyOutcome;
  try {
    await api.streamChat(chatId, request, onEvent);
    outcome = { kind: 'ended', sawTerminal };
  } catch (e) {
    outcome = isAbortError(e) ? { kind: 'aborted' } : { kind: 'failed', message: errorMessage(e) };
  }
  setTurns((turns) => patchTurn(turns, turnId, (t) => settleTurn(t, outcome)));
  if (outcome.kind === 'aborted') effects.view?.()?.announce?.('Stopped.');
  return outcome;
}

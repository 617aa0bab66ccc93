import type { ChatTurn, Client, CompactMsg } from '../../api';
import type { ToastInput } from '../../kit';

/** The part of a "compacted" event the notice reads. */
export interface CompactedEvent {
  kind: 'compacted';
  phase: 'proactive' | 'reactive' | (string & {});
  budget?: number;
  beforeTokens?: number;
  afterTokens?: number;
  recovered?: boolean;
}

export const REACTIVE_NOTICE_MS = 7000;
export const MANUAL_COMPACT_NOTICE_MS = 6000;

/** 124,000 → "124k"; counts below 1,000 are written in full. */
export function formatTokenCount(n: number): string {
  return n >= 1000 ? `${Math.round(n / 1000)}k` : String(n);
}

const isCount = (n: unknown): n is number => typeof n === 'number' && Number.isFinite(n);

export function compactionNotice(e: CompactedEvent): ToastInput {
  const shrink =
    isCount(e.beforeTokens) && isCount(e.afterTokens)
      ? ` (${formatTokenCount(e.beforeTokens)} → ${formatTokenCount(e.afterTokens)} tokens)`
      : '';
  if (e.phase === 'reactive') {
    return {
      variant: 'warn',
      text: `Context limit exceeded — recovered the turn by summarizing older messages${shrink}.`,
      durationMs: REACTIVE_NOTICE_MS,
    };
  }
  return {
    variant: 'info',
    text: `Summarized older messages to stay within the context window${shrink}.`,
  };
}

export interface CompactOptions {
  /** The context gauge's active model id; sent only when not empty. */
  model?: string;
  /** The gauge's effective window; sent only when above 0. */
  contextWindow?: number;
  now?: () => number;
}

export type CompactOutcome =
  | { kind: 'empty' }
  | { kind: 'unchanged'; toast: ToastInput }
  | { kind: 'replaced'; turns: ChatTurn[]; toast: ToastInput }
  | { kind: 'failed'; toast: ToastInput };

/**
 * The composer's "compact now": asks the bridge to summarise the text history and,
 * when it dropped anything, rebuilds the chat's turns from what came back.
 */
export async function compactChatHistory(
  client: Pick<Client, 'compactChat'>,
  history: CompactMsg[],
  { model, contextWindow, now = Date.now }: CompactOptions = {},
): Promise<CompactOutcome> {
  if (history.length === 0) return { kind: 'empty' };
  try {
    const view = await client.compactChat({
      messages: history,
      ...(model ? { model } : {}),
      ...(contextWindow && contextWindow > 0 ? { contextWindow } : {}),
    });
    if (!(view.dropped > 0)) {
      return {
        kind: 'unchanged',
        toast: {
          variant: 'info',
          text: 'Conversation is already within the context window — nothing to compact.',
        },
      };
    }
    const stamp = now();
    const turns: ChatTurn[] = (view.messages ?? [])
      .filter(
        (m): m is CompactMsg & { role: 'user' | 'assistant' } =>
          m.role === 'user' || m.role === 'assistant',
      )
      .map((m, i) => ({
        id: `compact-r${i}-${stamp}`,
        role: m.role,
        content: m.content,
        pending: false,
      }));
    return {
      kind: 'replaced',
      turns,
      toast: {
        variant: 'info',
        text: `Compacted older messages to stay within the context window (${view.beforeTokens.toLocaleString()} → ${view.afterTokens.toLocaleString()} tokens).`,
        durationMs: MANUAL_COMPACT_NOTICE_MS,
      },
    };
  } catch (e) {
    return {
      kind: 'failed',
      toast: {
        variant: 'warn',
        text: `Compact failed: ${e instanceof Error ? e.message : String(e)}`,
      },
    };
  }
}

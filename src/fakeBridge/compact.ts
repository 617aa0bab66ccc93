import type { ChatCompactRequest, ChatCompactView, CompactMsg } from '../api';
import { contextWindow, estimateTokens } from '../contextTokens';
import { asEstimatorMessages } from './chat';
import { clone } from './util';

export const COMPACT_MARKER =
  "[tovi: earlier conversation compacted to fit the model's context window]";

const estimate = (messages: CompactMsg[]) => estimateTokens(asEstimatorMessages(messages));

/**
 * Truncation compaction: drops the oldest exchange pairs until the history fits. The newest user
 * message and everything after it are never dropped, so a history that cannot fit still keeps
 * the question being asked instead of coming back empty.
 */
export function compactMessages(req: ChatCompactRequest): ChatCompactView {
  const input = clone(req.messages ?? []);
  const budget =
    req.contextWindow !== undefined && req.contextWindow > 0
      ? req.contextWindow
      : contextWindow(req.model ?? '');
  const beforeTokens = estimate(input);

  const prefix = input[0]?.role === 'system' ? [input[0]] : [];
  let rest = input.slice(prefix.length);
  let newestUser = rest.map((m) => m.role).lastIndexOf('user');
  if (newestUser < 0) newestUser = rest.length - 1;

  let dropped = false;
  while (estimate([...prefix, ...rest]) > budget && rest.length >= 2 && newestUser >= 2) {
    rest = rest.slice(2);
    newestUser -= 2;
    dropped = true;
  }

  const messages: CompactMsg[] = [
    ...prefix,
    ...(dropped ? [{ role: 'system', content: COMPACT_MARKER } as CompactMsg] : []),
    ...rest,
  ];
  return {
    messages,
    beforeTokens,
    afterTokens: estimate(messages),
    budget,
    dropped: input.length - messages.length,
  };
}

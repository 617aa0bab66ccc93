export { ChatStreamManager, nextFrame } from './ChatStreamManager';
export type {
  ChatStreamsApi,
  ChatStreamsSnapshot,
  FrameScheduler,
  ChatTreeSetter,
  TurnsSetter,
  TurnsUpdate,
} from './ChatStreamManager';
export { useChatStreams, type UseChatStreamsOptions } from './useChatStreams';
export { runReplyStream, type ReplyEffects, type ReplyViewEffects } from './runReplyStream';
export {
  applyChatEvent,
  liveStatusFor,
  settleTurn,
  isTerminalEvent,
  isAbortError,
  CUT_OFF_ERROR,
  type ReplyOutcome,
} from './events';
export {
  deriveChatTitle,
  replaceChatTurns,
  scrubPendingTurns,
  chatIdsOfWorkspace,
  NEW_CHAT_TITLE,
  TITLE_MAX,
} from './tree';
export {
  compactionNotice,
  compactChatHistory,
  formatTokenCount,
  type CompactedEvent,
  type CompactOptions,
  type CompactOutcome,
} from './compaction';

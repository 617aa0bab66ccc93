export {
  ChatComposer,
  type ChatComposerProps,
  type ComposerAttachment,
  type ComposerAddMenu,
  type ComposerModel,
} from './ChatComposer';
export { autoGrow, COMPOSER_MAX_HEIGHT } from './autoGrow';
export {
  scanMention,
  buildMentionList,
  computeCaretCoords,
  placeMentionPopup,
  CLOSED_SCAN,
  MAX_ROWS,
  type MentionScan,
  type MentionItem,
  type CaretCoords,
  type CaretMetrics,
} from './mentions';
export { useMentionTrigger } from './useMentionTrigger';
export { useCaretCoords } from './useCaretCoords';
export { MentionPopover, type MentionPopoverProps } from './MentionPopover';
export {
  ContextChip,
  ContextRing,
  type ContextChipProps,
  type ContextChipUsage,
} from './ContextChip';
export { compactTokens, ringState, type RingState } from './contextGauge';
export { ChatAddMenu, type ChatAddMenuProps } from './ChatAddMenu';
export { ChatComposerConfig, type ChatComposerConfigProps } from './ChatComposerConfig';
export { ModelMenu, type ModelMenuProps, type ModelMenuGroup } from './ModelMenu';

// Reply streams and compaction
export * from './streams';
// Transcript
export * from './transcript';
// Markdown
export * from './markdown';
// Report preview and resizable columns
export * from './report';
// Workspaces and chat groups
export * from './workspace';
// Fit-gap matrix and detail inspector
export * from './fitgap';
// Tool-call labels
export {
  describeToolCall,
  humanizeToolName,
  TOOL_LABELS,
  DETAIL_KEYS,
  DETAIL_MAX,
  type ToolLabel,
} from './toolLabels';
// Chat view, composer, build panels and session notes
export { ChatView, type ChatViewProps } from './ChatView';
export * from './composer';
export * from './brief';
export * from './notes';
export { buildModelMenu, LOCAL_PREFIX } from './view/modelMenu';
export { OCR_POLL_INTERVAL_MS, OCR_RESOLVE_DEADLINE_MS, resolveAttachmentOcr } from './view/ocr';
export { historyFrom } from './view/request';

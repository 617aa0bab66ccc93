export {
  ChatStart,
  landingFor,
  useStarterCols,
  CONNECT_STARTERS,
  SYSTEM_STARTERS,
  PROJECT_STARTERS,
} from './ChatStart';
export type { ChatStartProps, Starter } from './ChatStart';
export { TurnView, ATTACHED_TOOL, type TurnViewProps } from './TurnView';
export { ToolCard, toolStatus, type ToolCardProps } from './ToolCard';
export { ToolAttempts } from './ToolAttempts';
export { FitGapResultPreview } from './FitGapResultPreview';
export { WorkingStatus, workingText } from './WorkingStatus';
export { MessageText } from './MessageText';
export { PlanApprovalCard, planRows, type PlanApprovalCardProps } from './PlanApprovalCard';
export { InviteCard, type InviteCardProps } from './InviteCard';
export {
  TranscriptList,
  TRANSCRIPT_INITIAL_TURNS,
  TRANSCRIPT_STEP,
  type TranscriptListProps,
} from './TranscriptList';

export { WorkspacePanel, type WorkspacePanelProps } from './WorkspacePanel';
export {
  groupChatsByRecency,
  defaultCollapsed,
  GROUPS_STORAGE_PREFIX,
  type ChatGroup,
} from './groups';

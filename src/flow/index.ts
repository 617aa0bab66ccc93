export {
  NODE_KINDS,
  isNodeKind,
  validate,
  orderedOutline,
  type Definition,
  type Node,
  type Edge,
  type NodeKind,
  type NodeID,
  type NodeConfig,
  type Position,
  type Version,
  type ValidationError,
  type ValidationErrorKind,
  type OutlineEntry,
} from './model';
export { wireToDefinition, toWireDef } from './wire';
export {
  LAYOUT_GAP_X,
  SOURCE_KINDS,
  TARGET_KINDS,
  prefixFor,
  nextID,
  clone,
  connect,
  disconnect,
  removeNode,
  addNodeAt,
  addConnectedNode,
  insertBetween,
  duplicateNode,
  setPosition,
  positionsDegenerate,
  layoutLinear,
  canConnect,
  addableKinds,
  updateConfig,
} from './mutations';
export {
  edgeID,
  validationMarkers,
  cycleEdges,
  toCanvas,
  toFlowNodes,
  toFlowEdges,
  type FlowNodeData,
  type FlowEdgeData,
  type ValidationMarkers,
  type CanvasProjection,
} from './projection';
export { KIND_LABEL, KIND_ICON, nodeSubtitle } from './kinds';
export { newFlowDraft, newFlowId } from './draft';
export { FlowNodePicker, type FlowNodePickerProps } from './FlowNodePicker';
export {
  FlowContextMenu,
  type FlowContextMenuProps,
  type FlowContextAction,
  type FlowContextActionKind,
} from './FlowContextMenu';
export {
  FlowNodeDetails,
  type FlowNodeDetailsProps,
  type FlowNodeCatalog,
} from './FlowNodeDetails';
export { MultiSelectField, MULTI_PAGE_SIZE, type MultiSelectFieldProps } from './MultiSelectField';
export { FlowCanvasEditor, type FlowCanvasProps } from './FlowCanvasEditorLazy';
export { FlowRunResultPanel, type FlowRunResultPanelProps } from './FlowRunResultPanel';
export { FlowPage, EDITOR_TABS, type FlowPageProps, type EditorTab } from './FlowPage';
export { raiseFlowNotification, requestFlowNotificationPermission } from './notifications';

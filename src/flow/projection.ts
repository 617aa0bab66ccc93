// The projection of a definition onto the canvas: nodes and edges with the validation
// messages aimed at each, and the markers behind them. Pure; derived markers are O(n + e).
import {
  firstBackEdge,
  successorMap,
  validate,
  type Definition,
  type NodeConfig,
  type NodeID,
  type NodeKind,
  type Position,
  type ValidationError,
} from './model';

export interface FlowNodeData extends Record<string, unknown> {
  kind: NodeKind;
  nodeID: NodeID;
  config: NodeConfig;
  errors: string[];
  /** Opens the picker to add a node after this one; filled in by the editor. */
  onAdd?: () => void;
  /** A visual cue only; never stored in the definition. */
  disabled?: boolean;
}

export interface FlowEdgeData extends Record<string, unknown> {
  errors: string[];
  /** Opens the picker to insert a node on this edge; filled in by the editor. */
  onInsert?: () => void;
}

export interface FlowCanvasNodeRecord {
  id: string;
  type: NodeKind;
  position: Position;
  data: FlowNodeData;
}

export interface FlowCanvasEdgeRecord {
  id: string;
  source: string;
  target: string;
  sourceHandle: 'out';
  targetHandle: 'in';
  data: FlowEdgeData;
}

export interface ValidationMarkers {
  byNode: Map<NodeID, ValidationError[]>;
  byEdge: Map<string, ValidationError[]>;
  global: ValidationError[];
}

export interface CanvasProjection {
  nodes: FlowCanvasNodeRecord[];
  edges: FlowCanvasEdgeRecord[];
  markers: ValidationMarkers;
}

export function edgeID(source: NodeID, target: NodeID): string {
  return `${source}->${target}`;
}

function pushTo<K, V>(map: Map<K, V[]>, key: K, value: V): void {
  const list = map.get(key);
  if (list) list.push(value);
  else map.set(key, [value]);
}

export function nodeIds(def: Definition): Set<string> {
  const ids = new Set<string>();
  for (const n of def.nodes) ids.add(n.id);
  return ids;
}

/** Edge ids of the first cycle the grammar's search meets, in path order; empty when acyclic. */
export function cycleEdges(def: Definition): string[] {
  const ids = nodeIds(def);
  const order: string[] = [];
  const seen = new Set<string>();
  for (const n of def.nodes) {
    if (seen.has(n.id)) continue;
    seen.add(n.id);
    order.push(n.id);
  }
  const back = firstBackEdge(order, successorMap(def.edges, ids));
  if (!back) return [];
  const { path, target } = back;
  const from = path.lastIndexOf(target);
  const cycle = path.slice(from);
  const out: string[] = [];
  const added = new Set<string>();
  const add = (id: string) => {
    if (added.has(id)) return;
    added.add(id);
    out.push(id);
  };
  for (let i = 0; i + 1 < cycle.length; i++)
    add(edgeID(cycle[i] as string, cycle[i + 1] as string));
  add(edgeID(cycle[cycle.length - 1] as string, target));
  return out;
}

export function validationMarkers(def: Definition): ValidationMarkers {
  const byNode = new Map<NodeID, ValidationError[]>();
  const byEdge = new Map<string, ValidationError[]>();
  const global: ValidationError[] = [];
  for (const e of validate(def)) {
    if (e.nodeID) pushTo(byNode, e.nodeID, e);
    else global.push(e);
  }
  const ids = nodeIds(def);
  for (const e of def.edges) {
    if (ids.has(e.source) && ids.has(e.target)) continue;
    pushTo(byEdge, edgeID(e.source, e.target), {
      kind: 'dangling-edge',
      nodeID: e.source,
      message: 'edge references a missing node',
    });
  }
  for (const id of cycleEdges(def))
    pushTo(byEdge, id, { kind: 'cycle', message: 'edge is part of a cycle' });
  return { byNode, byEdge, global };
}

function messages(map: ReadonlyMap<string, ValidationError[]>): Map<string, string[]> {
  const out = new Map<string, string[]>();
  for (const [k, list] of map)
    out.set(
      k,
      list.map((e) => e.message),
    );
  return out;
}

export function toFlowNodes(
  def: Definition,
  byNode: ReadonlyMap<string, string[]>,
): FlowCanvasNodeRecord[] {
  return def.nodes.map((n) => ({
    id: n.id,
    type: n.kind,
    position: { x: n.position.x, y: n.position.y },
    data: { kind: n.kind, nodeID: n.id, config: { ...n.config }, errors: byNode.get(n.id) ?? [] },
  }));
}

export function toFlowEdges(
  def: Definition,
  byEdge: ReadonlyMap<string, string[]>,
): FlowCanvasEdgeRecord[] {
  return def.edges.map((e) => {
    const id = edgeID(e.source, e.target);
    return {
      id,
      source: e.source,
      target: e.target,
      sourceHandle: 'out',
      targetHandle: 'in',
      data: { errors: byEdge.get(id) ?? [] },
    };
  });
}

export function toCanvas(def: Definition): CanvasProjection {
  const markers = validationMarkers(def);
  return {
    nodes: toFlowNodes(def, messages(markers.byNode)),
    edges: toFlowEdges(def, messages(markers.byEdge)),
    markers,
  };
}

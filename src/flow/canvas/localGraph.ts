// The editor's local nodes and edges, derived from a definition. Kept apart from the editor so
// the identity rules (what is reused between commits) stay in one place.
import { Position as Side, type NodeHandle } from '@xyflow/react';
import type { MouseEvent as ReactMouseEvent } from 'react';
import { nodeSubtitle } from '../kinds';
import type { Definition, Position, ValidationError } from '../model';
import { hasSource, hasTarget } from '../mutations';
import type { FlowNodeData } from '../projection';
import { toCanvas } from '../projection';
import type { FlowRFEdge } from './FlowAddButtonEdge';
import type { FlowRFNode } from './FlowCanvasNode';

export interface Actions {
  openAfter: (id: string) => void;
  openBetween: (source: string, target: string) => void;
}

function sameList(a: readonly unknown[], b: readonly unknown[]): boolean {
  return a.length === b.length && a.every((x, i) => x === b[i]);
}

function sameConfig(a: Record<string, unknown>, b: Record<string, unknown>): boolean {
  const ka = Object.keys(a);
  if (ka.length !== Object.keys(b).length) return false;
  return ka.every((k) => {
    const x = a[k];
    const y = b[k];
    return x === y || (Array.isArray(x) && Array.isArray(y) && sameList(x, y));
  });
}

// Projections by definition, so a change of the disabled cues alone does not validate again.
const projections = new WeakMap<Definition, ReturnType<typeof toCanvas>>();
function projectionOf(def: Definition): ReturnType<typeof toCanvas> {
  let proj = projections.get(def);
  if (!proj) {
    proj = toCanvas(def);
    projections.set(def, proj);
  }
  return proj;
}

const HANDLE = 10;

/**
 * The box a card will measure, and where its handles will sit (they are centred on its left and
 * right edges), estimated from what it shows. The canvas reads it until the card is first
 * measured, so a node outside the view need never be mounted just to learn its size, and the
 * view can be fitted to every node at once.
 */
export function estimatedBox(data: FlowNodeData): {
  initialWidth: number;
  initialHeight: number;
  handles: NodeHandle[];
} {
  // 11 px text: about 5.6 px a character; the card is 180 to 200 px wide. A prompt's first line
  // is counted as it stands: past 48 characters the subtitle is cut, and the card is at its widest.
  const text = data.config.text;
  const chars =
    data.kind === 'ai' && typeof text === 'string'
      ? Math.min(48, text.trim().split('\n', 1)[0]?.length ?? 0) || 11
      : nodeSubtitle(data.kind, data.config).length;
  const width = Math.min(200, Math.max(180, 20 + chars * 5.6));
  let height = 59;
  if (data.kind === 'visualization') height += 17;
  if (data.errors.length > 0) height += 18;
  const y = height / 2 - HANDLE / 2;
  const size = { y, width: HANDLE, height: HANDLE };
  const handles: NodeHandle[] = [];
  if (hasTarget(data.kind))
    handles.push({ id: 'in', type: 'target', position: Side.Left, x: 1 - HANDLE / 2, ...size });
  if (hasSource(data.kind))
    handles.push({
      id: 'out',
      type: 'source',
      position: Side.Right,
      x: width - 1 - HANDLE / 2,
      ...size,
    });
  return { initialWidth: width, initialHeight: height, handles };
}

/** The nodes without their estimated boxes (those never measured draw at their own size). */
export function withoutEstimates(nodes: FlowRFNode[]): FlowRFNode[] {
  return nodes.map((n) => {
    if (!n.handles) return n;
    const { handles: _h, initialWidth: _w, initialHeight: _ht, ...rest } = n;
    return rest;
  });
}

/** A node just measured drops its estimated handles, so the measured ones stay in force. */
export function dropEstimates(nodes: FlowRFNode[]): FlowRFNode[] {
  return nodes.map((n) => {
    if (!n.handles || !n.measured) return n;
    const { handles: _estimated, ...rest } = n;
    return rest;
  });
}

/**
 * Local nodes and edges from a definition. A node or edge that did not change keeps its object,
 * so memoised cards redraw only where something changed and measured sizes survive a commit.
 */
export function derive(
  def: Definition,
  prevNodes: readonly FlowRFNode[],
  prevEdges: readonly FlowRFEdge[],
  disabled: ReadonlySet<string>,
  actions: Actions,
  /** Give nodes not yet measured their estimated box (only where the canvas has a size). */
  estimate = false,
): { nodes: FlowRFNode[]; edges: FlowRFEdge[]; global: ValidationError[] } {
  const proj = projectionOf(def);
  const oldNodes = new Map(prevNodes.map((n) => [n.id, n]));
  const oldEdges = new Map(prevEdges.map((e) => [e.id, e]));
  const nodes = proj.nodes.map((p): FlowRFNode => {
    const old = oldNodes.get(p.id);
    const isDisabled = disabled.has(p.id);
    if (
      old &&
      old.type === p.type &&
      old.position.x === p.position.x &&
      old.position.y === p.position.y &&
      (old.data.disabled ?? false) === isDisabled &&
      sameList(old.data.errors, p.data.errors) &&
      sameConfig(old.data.config, p.data.config)
    )
      return old;
    const data = { ...p.data, disabled: isDisabled };
    if (hasSource(p.type)) data.onAdd = old?.data.onAdd ?? (() => actions.openAfter(p.id));
    const node: FlowRFNode = { id: p.id, type: p.type, position: p.position, data };
    if (old?.measured) node.measured = old.measured;
    else if (estimate) Object.assign(node, estimatedBox(data));
    if (old?.selected) node.selected = true;
    return node;
  });
  const edges = proj.edges.map((p): FlowRFEdge => {
    const old = oldEdges.get(p.id);
    if (old && sameList(old.data?.errors ?? [], p.data.errors)) return old;
    const edge: FlowRFEdge = {
      ...p,
      data: {
        ...p.data,
        onInsert: old?.data?.onInsert ?? (() => actions.openBetween(p.source, p.target)),
      },
    };
    if (old?.selected) edge.selected = true;
    return edge;
  });
  return { nodes, edges, global: proj.markers.global };
}

/** Where a menu opens: the pointer, or beside the focused element for the keyboard's menu key. */
export function menuPoint(e: ReactMouseEvent): Position {
  if (e.clientX !== 0 || e.clientY !== 0) return { x: e.clientX, y: e.clientY };
  const r = (e.currentTarget as Element).getBoundingClientRect();
  return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
}

export function pointerOf(event: MouseEvent | TouchEvent | undefined): Position {
  if (!event) return { x: 0, y: 0 };
  if ('clientX' in event) return { x: event.clientX, y: event.clientY };
  const t = event.changedTouches?.[0] ?? event.touches?.[0];
  return t ? { x: t.clientX, y: t.clientY } : { x: 0, y: 0 };
}

// The editing operations of the canvas. Each returns a new definition and never changes its
// argument; one that changes nothing returns its argument itself, so the editor commits only
// real changes.
import {
  orderedOutline,
  type Definition,
  type Edge,
  type Node,
  type NodeConfig,
  type NodeID,
  type NodeKind,
  type Position,
} from './model';
import { nodeIds } from './projection';

export const LAYOUT_GAP_X = 220;
const DUPLICATE_OFFSET = 40;

export const SOURCE_KINDS: readonly NodeKind[] = ['schedule-trigger', 'ai', 'landscape'];
export const TARGET_KINDS: readonly NodeKind[] = ['ai', 'landscape', 'visualization'];

export function hasSource(kind: string): boolean {
  return (SOURCE_KINDS as readonly string[]).includes(kind);
}
export function hasTarget(kind: string): boolean {
  return (TARGET_KINDS as readonly string[]).includes(kind);
}

export function prefixFor(kind: NodeKind): string {
  switch (kind) {
    case 'ai':
      return 'ai-';
    case 'landscape':
      return 'landscape-';
    case 'visualization':
      return 'viz-';
    case 'schedule-trigger':
      return 'trigger-';
    default: {
      const never: never = kind;
      return `${String(never)}-`;
    }
  }
}

function cloneNode(n: Node): Node {
  const out: Node = {
    id: n.id,
    kind: n.kind,
    config: { ...n.config },
    position: { ...n.position },
  };
  if (n.rest) out.rest = n.rest;
  return out;
}

function cloneEdge(e: Edge): Edge {
  const out: Edge = { source: e.source, target: e.target };
  if (e.rest) out.rest = e.rest;
  return out;
}

/** A copy with new node and edge records; wire leftovers are shared, never mutated. */
export function clone(def: Definition): Definition {
  const out: Definition = {
    id: def.id,
    name: def.name,
    version: def.version,
    nodes: def.nodes.map(cloneNode),
    edges: def.edges.map(cloneEdge),
  };
  if ('watcher' in def) out.watcher = def.watcher;
  if (def.rest) out.rest = def.rest;
  return out;
}

/** The smallest prefix+i (i from 1) that no node uses. */
export function nextID(def: Definition, prefix: string): string {
  const ids = nodeIds(def);
  for (let i = 1; ; i++) {
    const id = `${prefix}${i}`;
    if (!ids.has(id)) return id;
  }
}

function findNode(def: Definition, id: NodeID): Node | undefined {
  return def.nodes.find((n) => n.id === id);
}

function hasEdge(def: Definition, source: NodeID, target: NodeID): boolean {
  return def.edges.some((e) => e.source === source && e.target === target);
}

export function connect(def: Definition, source: NodeID, target: NodeID): Definition {
  if (source === target || hasEdge(def, source, target)) return def;
  const next = clone(def);
  next.edges.push({ source, target });
  return next;
}

export function disconnect(def: Definition, source: NodeID, target: NodeID): Definition {
  if (!hasEdge(def, source, target)) return def;
  const next = clone(def);
  next.edges = next.edges.filter((e) => !(e.source === source && e.target === target));
  return next;
}

export function removeNode(def: Definition, id: NodeID): Definition {
  const node = findNode(def, id);
  if (!node || node.kind === 'schedule-trigger' || node.kind === 'visualization') return def;
  if (node.kind === 'ai' && def.nodes.filter((n) => n.kind === 'ai').length <= 1) return def;
  const next = clone(def);
  next.nodes = next.nodes.filter((n) => n.id !== id);
  next.edges = next.edges.filter((e) => e.source !== id && e.target !== id);
  return next;
}

export function addNodeAt(
  def: Definition,
  kind: 'ai' | 'landscape',
  position: Position,
): Definition {
  const next = clone(def);
  next.nodes.push({
    id: nextID(def, prefixFor(kind)),
    kind,
    config: {},
    position: { ...position },
  });
  return next;
}

export function addConnectedNode(
  def: Definition,
  source: NodeID,
  kind: NodeKind,
  position?: Position,
): Definition {
  const src = findNode(def, source);
  if (!src) return def;
  const id = nextID(def, prefixFor(kind));
  const at = position ? { ...position } : { x: src.position.x + LAYOUT_GAP_X, y: src.position.y };
  const next = clone(def);
  next.nodes.push({ id, kind, config: {}, position: at });
  next.edges.push({ source, target: id });
  return next;
}

export function insertBetween(
  def: Definition,
  source: NodeID,
  target: NodeID,
  kind: NodeKind,
): Definition {
  const a = findNode(def, source);
  const b = findNode(def, target);
  if (!a || !b || !hasEdge(def, source, target)) return def;
  const id = nextID(def, prefixFor(kind));
  const next = clone(def);
  next.nodes.push({
    id,
    kind,
    config: {},
    position: { x: (a.position.x + b.position.x) / 2, y: (a.position.y + b.position.y) / 2 },
  });
  next.edges = next.edges.filter((e) => !(e.source === source && e.target === target));
  next.edges.push({ source, target: id }, { source: id, target });
  return next;
}

export function duplicateNode(def: Definition, id: NodeID): Definition {
  const node = findNode(def, id);
  if (!node || (node.kind !== 'ai' && node.kind !== 'landscape')) return def;
  const next = clone(def);
  next.nodes.push({
    id: nextID(def, prefixFor(node.kind)),
    kind: node.kind,
    config: structuredClone(node.config),
    position: { x: node.position.x + DUPLICATE_OFFSET, y: node.position.y + DUPLICATE_OFFSET },
  });
  return next;
}

export function setPosition(def: Definition, id: NodeID, position: Position): Definition {
  const next = clone(def);
  for (const n of next.nodes) if (n.id === id) n.position = { x: position.x, y: position.y };
  return next;
}

export function positionsDegenerate(def: Definition): boolean {
  const first = def.nodes[0];
  if (!first) return true;
  return def.nodes.every(
    (n) => n.position.x === first.position.x && n.position.y === first.position.y,
  );
}

/** Spreads the nodes left to right in chain order, only when they all share one position. */
export function layoutLinear(def: Definition): Definition {
  if (!positionsDegenerate(def)) return def;
  const at = new Map<string, Position>();
  orderedOutline(def).forEach(({ node }, i) => {
    if (!at.has(node.id)) at.set(node.id, { x: i * LAYOUT_GAP_X, y: 0 });
  });
  const next = clone(def);
  for (const n of next.nodes) {
    const p = at.get(n.id);
    if (p) n.position = { ...p };
  }
  return next;
}

export function canConnect(
  def: Definition,
  source: NodeID | null | undefined,
  target: NodeID | null | undefined,
): boolean {
  if (!source || !target || source === target) return false;
  const a = findNode(def, source);
  const b = findNode(def, target);
  if (!a || !b) return false;
  return hasSource(a.kind) && hasTarget(b.kind);
}

export function addableKinds(def: Definition): NodeKind[] {
  return def.nodes.some((n) => n.kind === 'visualization')
    ? ['ai', 'landscape']
    : ['ai', 'landscape', 'visualization'];
}

/** Merges `patch` into the config of every node with the id; no key is ever removed. */
export function updateConfig(def: Definition, id: NodeID, patch: Partial<NodeConfig>): Definition {
  const next = clone(def);
  for (const n of next.nodes) if (n.id === id) n.config = { ...n.config, ...patch };
  return next;
}

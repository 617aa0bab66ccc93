// The flow model: a definition as a graph, the grammar the bridge enforces and the chain
// order. Everything here is pure.

export const NODE_KINDS = ['schedule-trigger', 'ai', 'landscape', 'visualization'] as const;
export type NodeKind = (typeof NODE_KINDS)[number];
export type NodeID = string;
export type Version = number;

export function isNodeKind(kind: unknown): kind is NodeKind {
  return typeof kind === 'string' && (NODE_KINDS as readonly string[]).includes(kind);
}

export interface Position {
  x: number;
  y: number;
}

export interface NodeConfig {
  cron?: string;
  timezone?: string;
  text?: string;
  model?: string;
  skillIDs?: string[];
  agentIDs?: string[];
  vizMode?: string;
  dashboardID?: string;
  theme?: string;
  catalogID?: string;
  /** Keys this editor does not know travel with the node unchanged. */
  [key: string]: unknown;
}

/**
 * What the wire record held beyond the model, so that publishing an edited flow sends back
 * everything the bridge gave us. Never read by the grammar or the canvas.
 */
export interface WireRest {
  /** Unknown keys of the wire record. */
  fields?: Record<string, unknown>;
  /** The node came without a config object. */
  configAbsent?: boolean;
  /** The node's position as it came, when it was absent or not a pair of numbers. */
  rawPosition?: { value: unknown; as: Position };
}

export interface Node {
  id: NodeID;
  /** Taken as it comes from the wire; `validate` reports unknown kinds. */
  kind: NodeKind;
  config: NodeConfig;
  position: Position;
  rest?: WireRest;
}

export interface Edge {
  source: NodeID;
  target: NodeID;
  rest?: WireRest;
}

export interface Definition {
  id: string;
  name: string;
  /** The flow's own revision number, not the grammar version. */
  version: Version;
  nodes: Node[];
  edges: Edge[];
  /** The bridge's watcher slot: opaque, kept as it came. */
  watcher?: unknown;
  rest?: WireRest;
}

export type ValidationErrorKind =
  | 'no-trigger-root'
  | 'multiple-trigger-roots'
  | 'no-ai'
  | 'ai-not-immediate-from-trigger'
  | 'no-renderer'
  | 'multiple-renderers'
  | 'renderer-not-terminal'
  | 'cycle'
  | 'dangling-edge'
  | 'unreachable-node'
  | 'ambiguous-fan-in-out'
  | 'invalid-node-id'
  | 'duplicate-node-id'
  | 'version-not-positive'
  | 'unknown-node-kind';

export interface ValidationError {
  kind: ValidationErrorKind;
  nodeID?: NodeID;
  message: string;
}

export interface OutlineEntry {
  node: Node;
  index: number;
}

const FAN_MESSAGE: Record<NodeKind, string> = {
  'schedule-trigger': 'trigger must have in-degree 0 and out-degree 1',
  visualization: 'visualization must have in-degree <=1 and out-degree 0',
  ai: 'processing node must have in-degree <=1 and out-degree <=1',
  landscape: 'processing node must have in-degree <=1 and out-degree <=1',
};

function err(kind: ValidationErrorKind, message: string, nodeID?: NodeID): ValidationError {
  return nodeID === undefined ? { kind, message } : { kind, nodeID, message };
}

/** Successor lists over edges whose both ends are in `known`, in edge order. */
export function successorMap(
  edges: readonly Edge[],
  known: ReadonlySet<string>,
): Map<string, string[]> {
  const succ = new Map<string, string[]>();
  for (const e of edges) {
    if (!known.has(e.source) || !known.has(e.target)) continue;
    const list = succ.get(e.source);
    if (list) list.push(e.target);
    else succ.set(e.source, [e.target]);
  }
  return succ;
}

const ON_PATH = 1;
const DONE = 2;

/**
 * Depth-first search over `order` (node ids in list order), following `succ`. Returns the path
 * (root first) at the moment the first back edge u → v is met, with v, or none when acyclic.
 * Iterative, so a chain of thousands of nodes cannot overflow the stack.
 */
export function firstBackEdge(
  order: readonly string[],
  succ: ReadonlyMap<string, readonly string[]>,
): { path: string[]; target: string } | undefined {
  const state = new Map<string, number>();
  for (const root of order) {
    if (state.has(root)) continue;
    const path: string[] = [root];
    const cursor: number[] = [0];
    state.set(root, ON_PATH);
    while (path.length > 0) {
      const top = path.length - 1;
      const u = path[top] as string;
      const next = succ.get(u);
      const i = cursor[top] as number;
      if (next && i < next.length) {
        cursor[top] = i + 1;
        const v = next[i] as string;
        const s = state.get(v);
        if (s === ON_PATH) return { path, target: v };
        if (s === undefined) {
          state.set(v, ON_PATH);
          path.push(v);
          cursor.push(0);
        }
      } else {
        state.set(u, DONE);
        path.pop();
        cursor.pop();
      }
    }
  }
  return undefined;
}

/** Every grammar problem of `def`, in the bridge's order; empty means publishable. */
export function validate(def: Definition): ValidationError[] {
  const errors: ValidationError[] = [];
  const nodes = def.nodes ?? [];
  const edges = def.edges ?? [];

  if (def.version < 1) errors.push(err('version-not-positive', 'version must be >= 1'));

  const known = new Set<string>();
  const order: string[] = [];
  for (const n of nodes) {
    if (!n.id) {
      errors.push(err('invalid-node-id', 'node has an empty ID'));
      continue;
    }
    if (!isNodeKind(n.kind))
      errors.push(err('unknown-node-kind', `unknown node kind: ${n.kind}`, n.id));
    if (known.has(n.id)) errors.push(err('duplicate-node-id', 'duplicate node ID', n.id));
    else order.push(n.id);
    known.add(n.id);
  }

  let triggers = 0;
  let ais = 0;
  let vizs = 0;
  let trigger: Node | undefined;
  let viz: Node | undefined;
  for (const n of nodes) {
    if (n.kind === 'schedule-trigger') {
      triggers++;
      trigger ??= n;
    } else if (n.kind === 'ai') ais++;
    else if (n.kind === 'visualization') {
      vizs++;
      viz ??= n;
    }
  }
  if (triggers === 0)
    errors.push(err('no-trigger-root', 'definition has no schedule-trigger root'));
  else if (triggers > 1)
    errors.push(
      err('multiple-trigger-roots', 'definition has more than one schedule-trigger root'),
    );
  if (ais === 0) errors.push(err('no-ai', 'definition has no ai node'));
  if (vizs === 0) errors.push(err('no-renderer', 'definition has no visualization terminal'));
  else if (vizs > 1)
    errors.push(err('multiple-renderers', 'definition has more than one visualization terminal'));

  const outDeg = new Map<string, number>();
  const inDeg = new Map<string, number>();
  for (const e of edges) {
    if (!known.has(e.source) || !known.has(e.target)) {
      errors.push(err('dangling-edge', 'edge references a missing node', e.source));
      continue;
    }
    outDeg.set(e.source, (outDeg.get(e.source) ?? 0) + 1);
    inDeg.set(e.target, (inDeg.get(e.target) ?? 0) + 1);
  }
  const succ = successorMap(edges, known);

  const back = firstBackEdge(order, succ);
  if (back) errors.push(err('cycle', 'graph contains a cycle', back.target));

  for (const n of nodes) {
    if (!isNodeKind(n.kind)) continue;
    const din = inDeg.get(n.id) ?? 0;
    const dout = outDeg.get(n.id) ?? 0;
    const bad =
      n.kind === 'schedule-trigger'
        ? din > 0 || dout > 1
        : n.kind === 'visualization'
          ? din > 1 || dout > 0
          : din > 1 || dout > 1;
    if (bad) errors.push(err('ambiguous-fan-in-out', FAN_MESSAGE[n.kind], n.id));
  }

  if (vizs === 1 && viz && (outDeg.get(viz.id) ?? 0) > 0)
    errors.push(err('renderer-not-terminal', 'visualization must be the terminal node', viz.id));

  if (triggers === 1 && trigger && ais > 0) {
    const kindOf = new Map<string, NodeKind>();
    for (const n of nodes) if (!kindOf.has(n.id)) kindOf.set(n.id, n.kind);
    const first = succ.get(trigger.id) ?? [];
    if (first.length > 0 && !first.some((id) => kindOf.get(id) === 'ai'))
      errors.push(
        err(
          'ai-not-immediate-from-trigger',
          'first node after the trigger must be an ai node',
          trigger.id,
        ),
      );
    const visited = new Set<string>();
    let cur: string | undefined = trigger.id;
    while (cur !== undefined && !visited.has(cur)) {
      visited.add(cur);
      const next: string[] = succ.get(cur) ?? [];
      cur = next.length === 1 ? next[0] : undefined;
    }
    if (visited.size !== nodes.length) {
      for (const n of nodes)
        if (!visited.has(n.id))
          errors.push(err('unreachable-node', 'node is not reachable from the trigger', n.id));
    }
  }
  return errors;
}

/** The nodes in chain order from the first trigger, then the rest in list order. */
export function orderedOutline(def: Definition): OutlineEntry[] {
  const next = new Map<string, string>();
  for (const e of def.edges) next.set(e.source, e.target);
  const firstById = new Map<string, Node>();
  for (const n of def.nodes) if (!firstById.has(n.id)) firstById.set(n.id, n);

  const out: Node[] = [];
  const seen = new Set<string>();
  const trigger = def.nodes.find((n) => n.kind === 'schedule-trigger');
  let cur: string | undefined = trigger?.id;
  while (cur !== undefined && !seen.has(cur)) {
    seen.add(cur);
    const n = firstById.get(cur);
    if (n) out.push(n);
    cur = next.get(cur);
  }
  for (const n of def.nodes) {
    if (seen.has(n.id)) continue;
    seen.add(n.id);
    out.push(n);
  }
  return out.map((node, index) => ({ node, index }));
}

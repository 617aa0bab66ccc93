// The mapping between a definition and the bridge's wire shape. Publishing an edited flow sends
// back every field the bridge gave, so nothing this editor does not know is lost.
import type { FlowWireDef, FlowWireEdge, FlowWireNode } from '../api';
import type { Definition, Edge, Node, NodeConfig, WireRest } from './model';

const NODE_KEYS = new Set(['id', 'kind', 'config', 'position']);
const EDGE_KEYS = new Set(['source', 'target']);
const DEF_KEYS = new Set(['id', 'name', 'version', 'nodes', 'edges', 'watcher']);

function isObject(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

function deepCopy<T>(v: T): T {
  // Primitives are their own copy; cloning one costs a serialisation each.
  return typeof v !== 'object' || v === null ? v : (structuredClone(v) as T);
}

function unknownFields(
  rec: object,
  knownKeys: ReadonlySet<string>,
): Record<string, unknown> | undefined {
  let fields: Record<string, unknown> | undefined;
  for (const [k, v] of Object.entries(rec)) {
    if (knownKeys.has(k)) continue;
    fields ??= {};
    fields[k] = deepCopy(v);
  }
  return fields;
}

function restOf(parts: WireRest): WireRest | undefined {
  const rest: WireRest = {};
  if (parts.fields) rest.fields = parts.fields;
  if (parts.configAbsent) rest.configAbsent = true;
  if (parts.rawPosition) rest.rawPosition = parts.rawPosition;
  return Object.keys(rest).length > 0 ? rest : undefined;
}

function num(v: unknown): number {
  return typeof v === 'number' && Number.isFinite(v) ? v : 0;
}

function copyConfig(config: unknown): NodeConfig {
  if (!isObject(config)) return {};
  const out: NodeConfig = {};
  for (const [k, v] of Object.entries(config)) out[k] = Array.isArray(v) ? [...v] : deepCopy(v);
  return out;
}

function withRest<T extends object>(rec: T, rest: WireRest | undefined): T {
  return rest ? { ...rec, rest } : rec;
}

/** The wire shape as a definition; every field the bridge sent is kept for `toWireDef`. */
export function wireToDefinition(wire: FlowWireDef): Definition {
  const nodes = (Array.isArray(wire.nodes) ? wire.nodes : []).map((n): Node => {
    const raw = (n as { position?: unknown }).position;
    const position = isObject(raw) ? { x: num(raw.x), y: num(raw.y) } : { x: 0, y: 0 };
    const exact =
      isObject(raw) &&
      raw.x === position.x &&
      raw.y === position.y &&
      Object.keys(raw).length === 2;
    const rest = restOf({
      fields: unknownFields(n, NODE_KEYS),
      configAbsent: !isObject((n as { config?: unknown }).config),
      rawPosition: exact ? undefined : { value: deepCopy(raw), as: { ...position } },
    });
    return withRest({ id: n.id, kind: n.kind, config: copyConfig(n.config), position }, rest);
  });
  const edges = (Array.isArray(wire.edges) ? wire.edges : []).map((e): Edge =>
    withRest(
      { source: e.source, target: e.target },
      restOf({ fields: unknownFields(e, EDGE_KEYS) }),
    ),
  );
  const def: Definition = { id: wire.id, name: wire.name, version: wire.version, nodes, edges };
  if ('watcher' in wire) def.watcher = deepCopy(wire.watcher);
  const rest = restOf({ fields: unknownFields(wire, DEF_KEYS) });
  if (rest) def.rest = rest;
  return def;
}

/** The body of a publish or a trial run: one mapping, so both send the same for one draft. */
export function toWireDef(def: Definition): FlowWireDef {
  const nodes = def.nodes.map((n): FlowWireNode => {
    const out: Record<string, unknown> = { ...deepCopy(n.rest?.fields) };
    out.id = n.id;
    out.kind = n.kind;
    const config = copyConfig(n.config);
    if (!(n.rest?.configAbsent && Object.keys(config).length === 0)) out.config = config;
    const raw = n.rest?.rawPosition;
    if (raw && raw.as.x === n.position.x && raw.as.y === n.position.y) {
      if (raw.value !== undefined) out.position = deepCopy(raw.value);
    } else {
      out.position = { x: n.position.x, y: n.position.y };
    }
    return out as unknown as FlowWireNode;
  });
  const edges = def.edges.map((e): FlowWireEdge => ({
    ...deepCopy(e.rest?.fields),
    source: e.source,
    target: e.target,
  }));
  const wire = {
    ...deepCopy(def.rest?.fields),
    id: def.id,
    name: def.name,
    version: def.version,
    nodes,
    edges,
  } as FlowWireDef;
  if ('watcher' in def) wire.watcher = deepCopy(def.watcher);
  return wire;
}

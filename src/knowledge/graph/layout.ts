import {
  forceCenter,
  forceCollide,
  forceLink,
  forceManyBody,
  forceSimulation,
  type SimulationLinkDatum,
  type SimulationNodeDatum,
} from 'd3-force';
import type { MindGraph } from '../../api';

export interface GraphNode extends SimulationNodeDatum {
  id: string;
  name: string;
  kind: string;
  system: string;
  heat: number;
  /** Drawn radius in graph units: grows with heat. */
  r: number;
  x: number;
  y: number;
}

export interface GraphLink extends SimulationLinkDatum<GraphNode> {
  source: GraphNode;
  target: GraphNode;
  kind: string;
  weight: number;
}

export interface GraphLayout {
  nodes: GraphNode[];
  links: GraphLink[];
  /** Node index by id. */
  index: Map<string, number>;
  /** Neighbour indices of each node. */
  neighbours: number[][];
}

const num = (v: unknown, dflt: number) => (typeof v === 'number' && Number.isFinite(v) ? v : dflt);
const text = (v: unknown) => (typeof v === 'string' ? v : '');

/** Radius from heat: area follows heat, within readable bounds. */
export const nodeRadius = (heat: number) => 4 + 2.2 * Math.sqrt(Math.max(0, heat));

/**
 * Builds the drawable graph: nodes without an id or repeated ids are dropped,
 * and so is every link whose ends are not both nodes of the graph.
 */
export function prepareGraph(graph: MindGraph): GraphLayout {
  const nodes: GraphNode[] = [];
  const index = new Map<string, number>();
  for (const raw of Array.isArray(graph?.nodes) ? graph.nodes : []) {
    const id = text(raw?.id);
    if (!id || index.has(id)) continue;
    const heat = Math.max(0, num(raw.heat, 0));
    index.set(id, nodes.length);
    nodes.push({
      id,
      name: text(raw.name) || id,
      kind: text(raw.kind) || 'other',
      system: text(raw.system),
      heat,
      r: nodeRadius(heat),
      x: 0,
      y: 0,
    });
  }
  const links: GraphLink[] = [];
  const neighbours: number[][] = nodes.map(() => []);
  for (const raw of Array.isArray(graph?.links) ? graph.links : []) {
    const s = index.get(text(raw?.source));
    const t = index.get(text(raw?.target));
    if (s === undefined || t === undefined || s === t) continue;
    links.push({
      source: nodes[s]!,
      target: nodes[t]!,
      kind: text(raw.kind),
      weight: Math.max(0, num(raw.weight, 1)),
    });
    neighbours[s]!.push(t);
    neighbours[t]!.push(s);
  }
  return { nodes, links, index, neighbours };
}

/** A seeded generator, so a graph always settles into the same picture. */
function lcg(seed: number) {
  let s = seed >>> 0;
  return () => (s = (s * 1664525 + 1013904223) >>> 0) / 4294967296;
}

/** Above this many nodes the layout trades polish for time. */
export const LARGE_GRAPH = 1000;

export interface LayoutOptions {
  /** Simulation steps; more settle large graphs further. */
  ticks?: number;
}

/** Runs the force simulation to rest, off screen, and leaves the positions on the nodes. */
export function layoutGraph(graph: MindGraph, opts: LayoutOptions = {}): GraphLayout {
  const g = prepareGraph(graph);
  const n = g.nodes.length;
  if (n === 0) return g;
  const maxWeight = g.links.reduce((m, l) => Math.max(m, l.weight), 1);
  const sim = forceSimulation<GraphNode>(g.nodes)
    .randomSource(lcg(7))
    .force(
      'link',
      forceLink<GraphNode, GraphLink>(g.links)
        .distance((l) => 30 + l.source.r + l.target.r)
        .strength((l) => 0.2 + 0.6 * (l.weight / maxWeight)),
    )
    .force('charge', forceManyBody<GraphNode>().strength(-110).theta(0.9).distanceMax(600))
    .force('center', forceCenter(0, 0))
    .stop();
  // Large graphs get fewer, faster-cooling steps and no overlap pass, so the first picture
  // comes quickly; at that size nodes are dots and overlaps are hardly seen.
  const large = n > LARGE_GRAPH;
  if (!large) sim.force('collide', forceCollide<GraphNode>((d) => d.r + 2).iterations(1));
  const ticks = opts.ticks ?? (large ? 80 : 300);
  sim.alphaDecay(1 - Math.pow(0.001, 1 / ticks));
  for (let i = 0; i < ticks; i++) sim.tick();
  return g;
}

export interface Bounds {
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
}

export function graphBounds(nodes: readonly GraphNode[]): Bounds {
  if (nodes.length === 0) return { minX: -1, minY: -1, maxX: 1, maxY: 1 };
  let minX = Infinity,
    minY = Infinity,
    maxX = -Infinity,
    maxY = -Infinity;
  for (const d of nodes) {
    minX = Math.min(minX, d.x - d.r);
    minY = Math.min(minY, d.y - d.r);
    maxX = Math.max(maxX, d.x + d.r);
    maxY = Math.max(maxY, d.y + d.r);
  }
  return { minX, minY, maxX, maxY };
}

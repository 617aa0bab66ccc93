import { useEffect, useMemo, useState } from 'react';
import type { MindGraph } from '../../api';
import { layoutGraph, prepareGraph, type GraphLayout } from './layout';

/** Above this many nodes the layout runs in a worker; below, at once. */
export const WORKER_THRESHOLD = 300;

export type LayoutState =
  { status: 'ready'; layout: GraphLayout; ms: number } | { status: 'working'; nodes: number };

function syncLayout(graph: MindGraph): LayoutState {
  const t0 = performance.now();
  const layout = layoutGraph(graph);
  return { status: 'ready', layout, ms: performance.now() - t0 };
}

/** The laid-out graph: at once for small graphs, from a worker for large ones. */
export function useGraphLayout(graph: MindGraph): LayoutState {
  const size = Array.isArray(graph?.nodes) ? graph.nodes.length : 0;
  const inWorker = size > WORKER_THRESHOLD && typeof Worker !== 'undefined';
  const small = useMemo(() => (inWorker ? null : syncLayout(graph)), [graph, inWorker]);
  const [big, setBig] = useState<{ graph: MindGraph; state: LayoutState } | null>(null);

  useEffect(() => {
    if (!inWorker) return;
    const t0 = performance.now();
    const worker = new Worker(new URL('./layout.worker.ts', import.meta.url), { type: 'module' });
    const done = (state: LayoutState) => {
      setBig({ graph, state });
      worker.terminate();
    };
    worker.onmessage = (e: MessageEvent<{ xy: Float64Array }>) => {
      // Same input, same order: the worker's positions belong to the nodes prepared here.
      const layout = prepareGraph(graph);
      layout.nodes.forEach((n, i) => {
        n.x = e.data.xy[2 * i] ?? 0;
        n.y = e.data.xy[2 * i + 1] ?? 0;
      });
      done({ status: 'ready', layout, ms: performance.now() - t0 });
    };
    // A worker that cannot start (a restrictive web view) falls back to the page itself.
    worker.onerror = (e) => {
      e.preventDefault();
      done(syncLayout(graph));
    };
    worker.postMessage({ graph });
    return () => worker.terminate();
  }, [graph, inWorker]);

  if (small) return small;
  if (big && big.graph === graph) return big.state;
  return { status: 'working', nodes: size };
}

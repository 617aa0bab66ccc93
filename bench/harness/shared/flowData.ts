// Generated flows of the benchmarks: a chain trigger → ai/landscape… → visualization on a grid,
// plus skip edges, so a flow of n nodes and `extra` skip edges has n - 1 + extra edges.
import type { Definition, Node } from '../../../src/flow/model';

export function generateFlow(
  n: number,
  extra: number,
  { id = 'flow-bench', name = 'Bench', cols = 25 } = {},
): Definition {
  const nodes: Node[] = [];
  for (let i = 0; i < n; i++) {
    const kind =
      i === 0
        ? 'schedule-trigger'
        : i === n - 1
          ? 'visualization'
          : i % 3 === 0
            ? 'landscape'
            : 'ai';
    const config =
      kind === 'ai' ? { text: `Step ${i}: summarise the failed jobs of the previous step.` } : {};
    nodes.push({
      id: `n${i}`,
      kind,
      config,
      position: { x: (i % cols) * 220, y: Math.floor(i / cols) * 140 },
    });
  }
  const edges = [];
  for (let i = 0; i + 1 < n; i++) edges.push({ source: `n${i}`, target: `n${i + 1}` });
  // Distinct skip edges i → i+2, spread along the chain.
  const stride = Math.max(1, Math.floor((n - 3) / Math.max(1, extra)));
  for (let k = 0; k < extra && 1 + k * stride + 2 < n; k++) {
    const s = 1 + k * stride;
    edges.push({ source: `n${s}`, target: `n${s + 2}` });
  }
  return { id, name, version: 1, nodes, edges };
}

import { describe, expect, it } from 'vitest';
import { demoMindGraph as showcaseGraph } from '../../fakeBridge/mindGraph';
import { graphBounds, layoutGraph, prepareGraph } from './layout';
import { fitTransform, hitTest, zoomAt } from './view';

describe('graph preparation', () => {
  it('drops repeated and empty node ids and links whose ends are missing', () => {
    const g = prepareGraph({
      nodes: [
        { id: 'a', heat: 3 },
        { id: 'a', heat: 9 },
        { id: '', heat: 1 },
        { id: 'b', heat: Number.NaN },
      ] as never,
      links: [
        { source: 'a', target: 'b', weight: 2 },
        { source: 'a', target: 'ghost', weight: 1 },
        { source: 'b', target: 'b', weight: 1 },
      ],
    });
    expect(g.nodes.map((n) => [n.id, n.heat])).toEqual([
      ['a', 3],
      ['b', 0],
    ]);
    expect(g.links).toHaveLength(1);
    expect(g.neighbours).toEqual([[1], [0]]);
  });

  it('reads a graph without lists as empty', () => {
    expect(prepareGraph({ nodes: null, links: null } as never).nodes).toEqual([]);
  });
});

describe('layout', () => {
  it('places every showcase node at a finite, repeatable position, apart from the others', () => {
    const g = showcaseGraph();
    const a = layoutGraph(g);
    const b = layoutGraph(g);
    expect(a.nodes).toHaveLength(30);
    expect(a.links).toHaveLength(49);
    for (const [i, n] of a.nodes.entries()) {
      expect(Number.isFinite(n.x) && Number.isFinite(n.y)).toBe(true);
      expect([n.x, n.y]).toEqual([b.nodes[i]!.x, b.nodes[i]!.y]);
    }
    // No two nodes sit on top of each other.
    for (let i = 0; i < a.nodes.length; i++)
      for (let j = i + 1; j < a.nodes.length; j++) {
        const p = a.nodes[i]!;
        const q = a.nodes[j]!;
        expect(Math.hypot(p.x - q.x, p.y - q.y)).toBeGreaterThan(Math.min(p.r, q.r));
      }
  });
});

describe('view transform', () => {
  const g = layoutGraph(showcaseGraph());

  it('fits the whole graph inside the box', () => {
    const t = fitTransform(graphBounds(g.nodes), 800, 600);
    for (const n of g.nodes) {
      const x = n.x * t.k + t.x;
      const y = n.y * t.k + t.y;
      expect(x).toBeGreaterThanOrEqual(0);
      expect(x).toBeLessThanOrEqual(800);
      expect(y).toBeGreaterThanOrEqual(0);
      expect(y).toBeLessThanOrEqual(600);
    }
  });

  it('zooms about the pointer and finds the node under it', () => {
    const t = fitTransform(graphBounds(g.nodes), 800, 600);
    const n = g.nodes[5]!;
    const sx = n.x * t.k + t.x;
    const sy = n.y * t.k + t.y;
    const z = zoomAt(t, 2, sx, sy);
    expect(n.x * z.k + z.x).toBeCloseTo(sx);
    expect(n.y * z.k + z.y).toBeCloseTo(sy);
    expect(hitTest(g.nodes, z, sx, sy)).toBe(5);
    expect(hitTest(g.nodes, z, -500, -500)).toBe(-1);
  });
});

import { describe, expect, it } from 'vitest';
import { newFlowDraft } from './draft';
import type { Definition, Node, NodeKind } from './model';
import { connect } from './mutations';
import { cycleEdges, toCanvas, validationMarkers } from './projection';

const starter = () => newFlowDraft('flow-000001');

function node(id: string, kind: NodeKind, x = 0, y = 0): Node {
  return { id, kind, config: {}, position: { x, y } };
}

function withNodes(d: Definition, ...nodes: Node[]): Definition {
  return { ...d, nodes: [...d.nodes, ...nodes] };
}

const selfLoop = (): Definition => ({
  ...starter(),
  edges: [...starter().edges, { source: 'a', target: 'a' }],
});

describe('markers', () => {
  it('marks the edges of the first cycle in path order', () => {
    const d = connect(connect(withNodes(starter(), node('b', 'ai')), 'a', 'b'), 'b', 'a');
    expect(cycleEdges(d)).toEqual(['a->b', 'b->a']);
    const { edges: e } = toCanvas(d);
    expect(
      e.filter((x) => x.data.errors.includes('edge is part of a cycle')).map((x) => x.id),
    ).toEqual(['a->b', 'b->a']);
  });

  it('gives the cycle path from the node met again, not from the root', () => {
    const d = {
      ...starter(),
      nodes: [...starter().nodes, node('b', 'ai'), node('c', 'landscape')],
      edges: [
        ...starter().edges,
        { source: 'a', target: 'b' },
        { source: 'b', target: 'c' },
        { source: 'c', target: 'b' },
      ],
    };
    expect(cycleEdges(d)).toEqual(['b->c', 'c->b']);
    expect(cycleEdges(selfLoop())).toEqual(['a->a']);
    expect(cycleEdges(starter())).toEqual([]);
  });

  it('puts a dangling edge on the edge and under its source, and global errors apart', () => {
    const d = { ...starter(), edges: [...starter().edges, { source: 'a', target: 'ghost' }] };
    const m = validationMarkers(d);
    expect(m.byEdge.get('a->ghost')!.map((e) => e.message)).toEqual([
      'edge references a missing node',
    ]);
    expect(m.byNode.get('a')!.map((e) => e.message)).toContain('edge references a missing node');
    expect(m.global).toEqual([]);
    const empty = validationMarkers({ ...starter(), nodes: [], edges: [] });
    expect(empty.global.map((e) => e.kind)).toEqual(['no-trigger-root', 'no-ai', 'no-renderer']);
  });

  it('projects nodes and edges in list order with their messages and handles', () => {
    const d = selfLoop();
    const p = toCanvas(d);
    expect(p.nodes.map((n) => [n.id, n.type, n.position])).toEqual([
      ['t', 'schedule-trigger', { x: 0, y: 0 }],
      ['a', 'ai', { x: 220, y: 0 }],
      ['v', 'visualization', { x: 440, y: 0 }],
    ]);
    expect(p.nodes[1]!.data).toEqual({
      kind: 'ai',
      nodeID: 'a',
      config: { text: '' },
      errors: [
        'graph contains a cycle',
        'processing node must have in-degree <=1 and out-degree <=1',
      ],
    });
    expect(p.edges[2]).toEqual({
      id: 'a->a',
      source: 'a',
      target: 'a',
      sourceHandle: 'out',
      targetHandle: 'in',
      data: { errors: ['edge is part of a cycle'] },
    });
    expect(p.nodes[1]!.data.config).not.toBe(d.nodes[1]!.config);
  });
});

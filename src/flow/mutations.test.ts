import { describe, expect, it } from 'vitest';
import { newFlowDraft } from './draft';
import { orderedOutline, validate, type Definition, type Node, type NodeKind } from './model';
import {
  addConnectedNode,
  addNodeAt,
  addableKinds,
  canConnect,
  connect,
  disconnect,
  duplicateNode,
  insertBetween,
  layoutLinear,
  removeNode,
  setPosition,
  updateConfig,
} from './mutations';

const starter = () => newFlowDraft('flow-000001');

function node(id: string, kind: NodeKind, x = 0, y = 0): Node {
  return { id, kind, config: {}, position: { x, y } };
}

function withNodes(d: Definition, ...nodes: Node[]): Definition {
  return { ...d, nodes: [...d.nodes, ...nodes] };
}

const edges = (d: Definition) => d.edges.map((e) => `${e.source}->${e.target}`);

describe('operations that change nothing return their argument', () => {
  it.each<[string, () => Definition, (d: Definition) => Definition]>([
    ['removeNode of the trigger', starter, (d) => removeNode(d, 't')],
    ['removeNode of the visualization', starter, (d) => removeNode(d, 'v')],
    ['removeNode of the only ai node', starter, (d) => removeNode(d, 'a')],
    ['removeNode of an unknown id', starter, (d) => removeNode(d, 'zz')],
    ['connect of a self-loop', starter, (d) => connect(d, 'a', 'a')],
    ['connect of an existing edge', starter, (d) => connect(d, 't', 'a')],
    ['disconnect of a missing edge', starter, (d) => disconnect(d, 'v', 'a')],
    ['addConnectedNode after an unknown source', starter, (d) => addConnectedNode(d, 'zz', 'ai')],
    ['insertBetween without that edge', starter, (d) => insertBetween(d, 't', 'v', 'ai')],
    [
      'insertBetween when an end is not a node',
      () => ({ ...starter(), edges: [...starter().edges, { source: 'a', target: 'ghost' }] }),
      (d) => insertBetween(d, 'a', 'ghost', 'ai'),
    ],
    ['duplicateNode of the trigger', starter, (d) => duplicateNode(d, 't')],
    ['duplicateNode of the visualization', starter, (d) => duplicateNode(d, 'v')],
    ['duplicateNode of an unknown id', starter, (d) => duplicateNode(d, 'zz')],
    ['layoutLinear of a placed flow', starter, (d) => layoutLinear(d)],
    [
      'removeNode of the last ai when another kind remains',
      () => withNodes(starter(), node('l', 'landscape')),
      (d) => removeNode(d, 'a'),
    ],
  ])('%s', (_name, make, op) => {
    const d = make();
    const before = structuredClone(d);
    expect(op(d)).toBe(d);
    expect(d).toEqual(before);
  });

  it.each<[string, (d: Definition) => Definition]>([
    ['setPosition of an unknown id', (d) => setPosition(d, 'zz', { x: 1, y: 1 })],
    ['updateConfig of an unknown id', (d) => updateConfig(d, 'zz', { text: 'x' })],
    ['addNodeAt', (d) => addNodeAt(d, 'ai', { x: 1, y: 1 })],
  ])('%s always gives a new definition and leaves the argument alone', (_name, op) => {
    const d = starter();
    const before = structuredClone(d);
    const next = op(d);
    expect(next).not.toBe(d);
    expect(d).toEqual(before);
  });
});

describe('editing operations', () => {
  it('removes an ai node when another remains, with its edges, without joining neighbours', () => {
    const d = connect(connect(withNodes(starter(), node('b', 'ai')), 'a', 'b'), 'b', 'v');
    const next = removeNode(d, 'a');
    expect(next.nodes.map((n) => n.id)).toEqual(['t', 'v', 'b']);
    expect(edges(next)).toEqual(['b->v']);
  });

  it('numbers new ids from 1 and reuses a freed number', () => {
    let d = addNodeAt(starter(), 'ai', { x: 5, y: 5 });
    d = addNodeAt(d, 'ai', { x: 6, y: 6 });
    expect(d.nodes.slice(3).map((n) => [n.id, n.kind, n.config, n.position])).toEqual([
      ['ai-1', 'ai', {}, { x: 5, y: 5 }],
      ['ai-2', 'ai', {}, { x: 6, y: 6 }],
    ]);
    d = removeNode(d, 'ai-1');
    expect(addNodeAt(d, 'ai', { x: 0, y: 0 }).nodes.at(-1)!.id).toBe('ai-1');
    expect(addNodeAt(d, 'landscape', { x: 0, y: 0 }).nodes.at(-1)!.id).toBe('landscape-1');
  });

  it('duplicates an ai node unconnected, 40 px right and down, with a copy of its config', () => {
    const d = updateConfig(starter(), 'a', { text: 'hi', skillIDs: ['s1'] });
    const next = duplicateNode(d, 'a');
    const copy = next.nodes.at(-1)!;
    expect(copy).toEqual({
      id: 'ai-1',
      kind: 'ai',
      config: { text: 'hi', skillIDs: ['s1'] },
      position: { x: 260, y: 40 },
    });
    expect(edges(next)).toEqual(edges(d));
    copy.config.skillIDs!.push('s2');
    expect(d.nodes[1]!.config.skillIDs).toEqual(['s1']);
  });

  it('adds a connected node one gap to the right, or at the given point', () => {
    const next = addConnectedNode(starter(), 'a', 'landscape');
    expect(next.nodes.at(-1)).toEqual(node('landscape-1', 'landscape', 440, 0));
    expect(edges(next)).toEqual(['t->a', 'a->v', 'a->landscape-1']);
    expect(validate(next).some((e) => e.kind === 'ambiguous-fan-in-out' && e.nodeID === 'a')).toBe(
      true,
    );
    expect(addConnectedNode(starter(), 'a', 'ai', { x: 9, y: 8 }).nodes.at(-1)!.position).toEqual({
      x: 9,
      y: 8,
    });
    expect(addConnectedNode(starter(), 't', 'schedule-trigger').nodes.at(-1)!.id).toBe('trigger-1');
  });

  it('inserts on an edge at the midpoint and rewires it', () => {
    const next = insertBetween(starter(), 'a', 'v', 'landscape');
    expect(next.nodes.at(-1)).toEqual(node('landscape-1', 'landscape', 330, 0));
    expect(edges(next)).toEqual(['t->a', 'a->landscape-1', 'landscape-1->v']);
    expect(validate(next)).toEqual([]);
    expect(insertBetween(starter(), 'a', 'v', 'visualization').nodes.at(-1)!.id).toBe('viz-1');
  });

  it('removes repeated edges together on disconnect and on insert', () => {
    const d = { ...starter(), edges: [...starter().edges, { source: 'a', target: 'v' }] };
    expect(edges(disconnect(d, 'a', 'v'))).toEqual(['t->a']);
    expect(edges(insertBetween(d, 'a', 'v', 'ai'))).toEqual(['t->a', 'a->ai-1', 'ai-1->v']);
  });

  it('connects freely, leaving the grammar to validate', () => {
    expect(edges(connect(starter(), 'v', 't'))).toEqual(['t->a', 'a->v', 'v->t']);
  });

  it('moves every node of an id and never changes validation or the outline', () => {
    const d = withNodes(starter(), node('a', 'landscape'));
    const next = setPosition(d, 'a', { x: 7, y: 9 });
    expect(next.nodes.filter((n) => n.id === 'a').map((n) => n.position)).toEqual([
      { x: 7, y: 9 },
      { x: 7, y: 9 },
    ]);
    expect(validate(next)).toEqual(validate(d));
    expect(orderedOutline(next).map((e) => e.node.id)).toEqual(
      orderedOutline(d).map((e) => e.node.id),
    );
  });

  it('merges a config patch and removes no key', () => {
    const next = updateConfig(starter(), 'v', { vizMode: 'embed', dashboardID: 'dash-1' });
    expect(next.nodes[2]!.config).toEqual({
      vizMode: 'embed',
      theme: 'tovi-light',
      dashboardID: 'dash-1',
    });
  });

  it('lays out nodes that share one position in chain order, 220 px apart', () => {
    const d = {
      ...starter(),
      nodes: [
        node('v', 'visualization'),
        node('a', 'ai'),
        node('t', 'schedule-trigger'),
        node('x', 'landscape'),
      ],
    };
    const out = layoutLinear(d);
    expect(out.nodes.map((n) => [n.id, n.position.x, n.position.y])).toEqual([
      ['v', 440, 0],
      ['a', 220, 0],
      ['t', 0, 0],
      ['x', 660, 0],
    ]);
  });

  it('keeps wire leftovers through an edit', () => {
    const d: Definition = { ...starter(), watcher: { w: 1 }, rest: { fields: { owner: 'me' } } };
    const next = connect(d, 'v', 't');
    expect(next.watcher).toBe(d.watcher);
    expect(next.rest).toBe(d.rest);
  });
});

describe('connection rules', () => {
  const d = withNodes(starter(), node('l', 'landscape'));
  it.each<[string | null | undefined, string | null | undefined, boolean]>([
    ['t', 'a', true],
    ['t', 'v', true],
    ['a', 'l', true],
    ['l', 'v', true],
    ['t', 'a', true], // fan-out and duplicates are left to connect and validate
    ['a', 't', false],
    ['v', 'a', false],
    ['a', 'a', false],
    ['a', 'ghost', false],
    ['ghost', 'a', false],
    ['', 'a', false],
    [null, 'a', false],
    ['a', undefined, false],
  ])('canConnect %s → %s is %s', (s, t, ok) => {
    expect(canConnect(d, s, t)).toBe(ok);
  });

  it('offers a visualization only while the flow has none', () => {
    expect(addableKinds(starter())).toEqual(['ai', 'landscape']);
    expect(addableKinds({ ...starter(), nodes: starter().nodes.slice(0, 2) })).toEqual([
      'ai',
      'landscape',
      'visualization',
    ]);
  });
});

import { describe, expect, it } from 'vitest';
import { newFlowDraft } from './draft';
import {
  orderedOutline,
  validate,
  type Definition,
  type Edge,
  type Node,
  type NodeKind,
} from './model';

const KIND: Record<string, NodeKind> = {
  t: 'schedule-trigger',
  a: 'ai',
  b: 'ai',
  l: 'landscape',
  v: 'visualization',
};

/** Nodes by id (kind from the first letter unless given as "id:kind"), edges as "s>t". */
function def(nodes: string[], edges: string[] = [], version = 1): Definition {
  return {
    id: 'f',
    name: 'F',
    version,
    nodes: nodes.map((spec): Node => {
      const [id = '', kind] = spec.split(':');
      return {
        id,
        kind: (kind ?? KIND[id[0] ?? ''] ?? 'ai') as NodeKind,
        config: {},
        position: { x: 0, y: 0 },
      };
    }),
    edges: edges.map((e): Edge => {
      const [source = '', target = ''] = e.split('>');
      return { source, target };
    }),
  };
}

const chain = ['t>a', 'a>v'];

describe('validate', () => {
  // Each row: the definition and the exact [kind, nodeID?] list, in order.
  it.each<[string, Definition, [string, string?][]]>([
    ['the starter draft', newFlowDraft('flow-000001'), []],
    ['an empty definition', def([]), [['no-trigger-root'], ['no-ai'], ['no-renderer']]],
    [
      'an empty definition of version 0',
      def([], [], 0),
      [['version-not-positive'], ['no-trigger-root'], ['no-ai'], ['no-renderer']],
    ],
    ['a trigger alone', def(['t']), [['no-ai'], ['no-renderer']]],
    [
      'the starter nodes without edges',
      def(['t', 'a', 'v']),
      [
        ['unreachable-node', 'a'],
        ['unreachable-node', 'v'],
      ],
    ],
    [
      'trigger → landscape → ai → visualization',
      def(['t', 'l', 'a', 'v'], ['t>l', 'l>a', 'a>v']),
      [['ai-not-immediate-from-trigger', 't']],
    ],
    [
      'a trigger fanning out to two ai nodes',
      def(['t', 'a', 'b', 'v'], ['t>a', 't>b', 'a>v', 'b>v']),
      [
        ['ambiguous-fan-in-out', 't'],
        ['ambiguous-fan-in-out', 'v'],
        ['unreachable-node', 'a'],
        ['unreachable-node', 'b'],
        ['unreachable-node', 'v'],
      ],
    ],
    [
      'a cycle a → b → a',
      def(['t', 'a', 'b', 'v'], ['t>a', 'a>b', 'b>a', 'b>v']),
      [
        ['cycle', 'a'],
        ['ambiguous-fan-in-out', 'a'],
        ['ambiguous-fan-in-out', 'b'],
        ['unreachable-node', 'v'],
      ],
    ],
    [
      'a self-loop',
      def(['t', 'a', 'v'], ['t>a', 'a>a', 'a>v']),
      [
        ['cycle', 'a'],
        ['ambiguous-fan-in-out', 'a'],
        ['unreachable-node', 'v'],
      ],
    ],
    [
      'a visualization with a successor',
      def(['t', 'a', 'v', 'l'], ['t>a', 'a>v', 'v>l']),
      [
        ['ambiguous-fan-in-out', 'v'],
        ['renderer-not-terminal', 'v'],
      ],
    ],
    [
      'an edge to a missing node',
      def(['t', 'a', 'v'], [...chain, 'a>zz']),
      [['dangling-edge', 'a']],
    ],
    [
      'an edge from a missing node carries its source',
      def(['t', 'a', 'v'], [...chain, 'zz>v']),
      [['dangling-edge', 'zz']],
    ],
    [
      'the edge trigger → ai given twice',
      def(['t', 'a', 'v'], ['t>a', 't>a', 'a>v']),
      [
        ['ambiguous-fan-in-out', 't'],
        ['ambiguous-fan-in-out', 'a'],
        ['unreachable-node', 'a'],
        ['unreachable-node', 'v'],
      ],
    ],
    [
      'an unconnected node of unknown kind',
      def(['t', 'a', 'v', 'e:email'], chain),
      [
        ['unknown-node-kind', 'e'],
        ['unreachable-node', 'e'],
      ],
    ],
    [
      'an unknown kind given twice reports both problems on the repeat',
      def(['t', 'a', 'v', 'e:email', 'e:email'], chain),
      [
        ['unknown-node-kind', 'e'],
        ['unknown-node-kind', 'e'],
        ['duplicate-node-id', 'e'],
        ['unreachable-node', 'e'],
        ['unreachable-node', 'e'],
      ],
    ],
    [
      'an empty id: edges to it dangle, and it counts for the kind totals',
      def([':schedule-trigger', 'a', 'v'], ['>a', 'a>v']),
      [
        ['invalid-node-id'],
        ['dangling-edge', ''],
        ['unreachable-node', 'a'],
        ['unreachable-node', 'v'],
      ],
    ],
    [
      'several triggers and visualizations skip the chain walk',
      def(['t', 't2:schedule-trigger', 'a', 'v', 'v2:visualization'], chain),
      [['multiple-trigger-roots'], ['multiple-renderers']],
    ],
    [
      'a duplicate id shares degrees with the first node of that id',
      def(['t', 'a', 'a:landscape', 'v'], chain),
      [['duplicate-node-id', 'a']],
    ],
    [
      'a trigger without successors passes the fan check',
      def(['t', 'a', 'v'], ['a>v']),
      [
        ['unreachable-node', 'a'],
        ['unreachable-node', 'v'],
      ],
    ],
    [
      'positions never matter',
      {
        ...newFlowDraft('flow-1'),
        nodes: newFlowDraft('flow-1').nodes.map((n, i) => ({
          ...n,
          position: { x: -i * 999, y: 7 },
        })),
      },
      [],
    ],
  ])('%s', (_name, d, expected) => {
    const got = validate(d).map((e) => (e.nodeID === undefined ? [e.kind] : [e.kind, e.nodeID]));
    expect(got).toEqual(expected);
  });

  it('gives the written message of every kind', () => {
    const messages = (d: Definition) => validate(d).map((e) => e.message);
    expect(messages(def([], [], 0))).toEqual([
      'version must be >= 1',
      'definition has no schedule-trigger root',
      'definition has no ai node',
      'definition has no visualization terminal',
    ]);
    expect(
      messages(
        def([':ai', 't', 't2:schedule-trigger', 'v', 'v2:visualization', 'v2:mail'], ['t>zz']),
      ),
    ).toEqual([
      'node has an empty ID',
      'unknown node kind: mail',
      'duplicate node ID',
      'definition has more than one schedule-trigger root',
      'definition has more than one visualization terminal',
      'edge references a missing node',
    ]);
    expect(
      messages(def(['t', 'a', 'b', 'v', 'l'], ['t>a', 't>l', 'a>b', 'b>a', 'v>l', 'l>v'])),
    ).toEqual([
      'graph contains a cycle',
      'trigger must have in-degree 0 and out-degree 1',
      'processing node must have in-degree <=1 and out-degree <=1',
      'visualization must have in-degree <=1 and out-degree 0',
      'processing node must have in-degree <=1 and out-degree <=1',
      'visualization must be the terminal node',
      ...Array(4).fill('node is not reachable from the trigger'),
    ]);
    expect(messages(def(['t', 'l', 'a', 'v'], ['t>l', 'a>v']))).toEqual([
      'first node after the trigger must be an ai node',
      'node is not reachable from the trigger',
      'node is not reachable from the trigger',
    ]);
  });

  it('handles a 5,000-node chain without overflowing the stack', () => {
    const ids = ['t', ...Array.from({ length: 4998 }, (_, i) => `ai-${i}`), 'v'];
    const nodes = ids.map(
      (id, i) =>
        `${id}:${i === 0 ? 'schedule-trigger' : i === ids.length - 1 ? 'visualization' : 'ai'}`,
    );
    const edges = ids.slice(1).map((id, i) => `${ids[i]}>${id}`);
    expect(validate(def(nodes, edges))).toEqual([]);
    expect(validate(def(nodes, [...edges, 'v>t'])).map((e) => e.kind)).toContain('cycle');
  });
});

describe('orderedOutline', () => {
  it('walks the chain from the trigger whatever the list order', () => {
    const out = orderedOutline(def(['v', 'a', 't'], chain));
    expect(out.map((e) => [e.node.id, e.index])).toEqual([
      ['t', 0],
      ['a', 1],
      ['v', 2],
    ]);
  });

  it('lets a later edge from the same source win, and appends the rest once per id', () => {
    const d = def(['x:landscape', 't', 'a', 'b', 'v', 'b'], ['t>a', 't>b', 'b>v', 'v>t']);
    expect(orderedOutline(d).map((e) => e.node.id)).toEqual(['t', 'b', 'v', 'x', 'a']);
  });

  it('passes through an id without a node', () => {
    expect(orderedOutline(def(['t', 'v'], ['t>ghost', 'ghost>v'])).map((e) => e.node.id)).toEqual([
      't',
      'v',
    ]);
  });

  it('keeps list order without a trigger', () => {
    expect(orderedOutline(def(['v', 'a'], ['a>v'])).map((e) => e.node.id)).toEqual(['v', 'a']);
  });
});

import { describe, expect, it } from 'vitest';
import type { FlowWireDef } from '../api';
import { newFlowDraft } from './draft';
import { toWireDef, wireToDefinition } from './wire';

describe('wire mapping', () => {
  const wire: FlowWireDef = {
    id: 'flow-failed-jobs',
    name: 'Failed Jobs Briefing',
    version: 3,
    watcher: { mode: 'diff', keys: ['a', 'b'] },
    nodes: [
      {
        id: 't',
        kind: 'schedule-trigger',
        config: { cron: '0 9 * * *', timezone: 'UTC' },
        position: { x: 0, y: 0 },
      },
      {
        id: 'a',
        kind: 'ai',
        config: {
          text: 'Summarise',
          skillIDs: ['jobs-briefer'],
          retries: 2,
          future: { deep: [1] },
        } as never,
        position: { x: 220, y: 10 },
      },
      { id: 'r', kind: 'visualization', config: {} } as never,
      { id: 'x', kind: 'email', label: 'later' } as never,
    ],
    edges: [{ source: 't', target: 'a' }, { source: 'a', target: 'r', style: 'dashed' } as never],
    owner: 'someone',
  } as never;

  it('gives back exactly what the bridge sent', () => {
    const copy = structuredClone(wire);
    const back = toWireDef(wireToDefinition(copy));
    expect(back).toStrictEqual(wire);
    expect(copy).toStrictEqual(wire);
  });

  it('reads absent configs and positions as empty and 0, and keeps unknown config keys in edits', () => {
    const d = wireToDefinition(wire);
    expect(d.nodes[2]).toMatchObject({ config: {}, position: { x: 0, y: 0 } });
    expect(d.nodes[3]).toMatchObject({ kind: 'email', config: {}, position: { x: 0, y: 0 } });
    d.nodes[2]!.position = { x: 5, y: 6 };
    d.nodes[1]!.config = { ...d.nodes[1]!.config, text: 'Changed' };
    const back = toWireDef(d);
    expect(back.nodes[2]!.position).toEqual({ x: 5, y: 6 });
    expect(back.nodes[1]!.config).toEqual({
      text: 'Changed',
      skillIDs: ['jobs-briefer'],
      retries: 2,
      future: { deep: [1] },
    });
    expect(back.watcher).toEqual(wire.watcher);
  });

  it('shares no mutable state between the wire and the definition', () => {
    const w = structuredClone(wire);
    const d = wireToDefinition(w);
    d.nodes[1]!.config.skillIDs!.push('other');
    (d.watcher as { keys: string[] }).keys.push('c');
    expect(w).toStrictEqual(wire);
    const out = toWireDef(d);
    out.nodes[0]!.config.cron = 'changed';
    expect(d.nodes[0]!.config.cron).toBe('0 9 * * *');
  });

  it('maps a new draft to a plain body without a watcher', () => {
    expect(toWireDef(newFlowDraft('flow-abcdef'))).toStrictEqual({
      id: 'flow-abcdef',
      name: 'New Flow',
      version: 1,
      nodes: [
        {
          id: 't',
          kind: 'schedule-trigger',
          config: { cron: '0 9 * * *', timezone: 'UTC' },
          position: { x: 0, y: 0 },
        },
        { id: 'a', kind: 'ai', config: { text: '' }, position: { x: 220, y: 0 } },
        {
          id: 'v',
          kind: 'visualization',
          config: { vizMode: 'generate', theme: 'tovi-light' },
          position: { x: 440, y: 0 },
        },
      ],
      edges: [
        { source: 't', target: 'a' },
        { source: 'a', target: 'v' },
      ],
    });
  });
});

import type { Definition } from './model';

/** "flow-" and six lower-case hex digits; always six, zero-padded. */
export function newFlowId(random: () => number = Math.random): string {
  const n = Math.floor(random() * 0x1000000) & 0xffffff;
  return `flow-${n.toString(16).padStart(6, '0')}`;
}

/** The starter chain trigger → ai → visualization, one layout gap apart; it validates. */
export function newFlowDraft(id: string = newFlowId()): Definition {
  return {
    id,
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
  };
}

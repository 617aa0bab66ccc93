import { afterAll, describe, expect, it } from 'vitest';
import type { Chat } from '../../api';
import { defaultCollapsed, groupChatsByRecency, readGroupOverrides } from './groups';

// Local-calendar rules need a fixed zone with daylight saving; set before any date is built.
const savedTz = process.env.TZ;
process.env.TZ = 'Europe/Berlin';
afterAll(() => {
  process.env.TZ = savedTz;
});

const chat = (id: string, updatedAt?: string, createdAt?: string): Chat => ({
  id,
  title: id,
  turns: [],
  updatedAt,
  createdAt,
});
const shape = (cs: Chat[], now: Date) =>
  groupChatsByRecency(cs, now).map((g) => [g.key, g.chats.map((c) => c.id)]);

describe('groupChatsByRecency', () => {
  const now = new Date(2026, 5, 20, 9, 0); // 20 June 2026, 09:00 local

  it('buckets by days ago in order, months newest first', () => {
    const chats = [
      chat('m45', new Date(2026, 4, 6, 12).toISOString()),
      chat('d20', new Date(2026, 4, 31, 12).toISOString()),
      chat('d5', new Date(2026, 5, 15, 23, 59).toISOString()),
      chat('y', new Date(2026, 5, 19, 0, 1).toISOString()),
      chat('t', new Date(2026, 5, 20, 0, 0).toISOString()),
      chat('m80', new Date(2026, 3, 1, 12).toISOString()),
    ];
    expect(shape(chats, now)).toEqual([
      ['today', ['t']],
      ['yesterday', ['y']],
      ['prev7', ['d5']],
      ['prev30', ['d20']],
      ['2026-05', ['m45']],
      ['2026-04', ['m80']],
    ]);
    const labels = groupChatsByRecency(chats, now).map((g) => g.label);
    expect(labels.slice(0, 4)).toEqual([
      'Today',
      'Yesterday',
      'Previous 7 Days',
      'Previous 30 Days',
    ]);
    expect(labels[4]).toBe(
      new Date(2026, 4, 15, 12).toLocaleDateString(undefined, { month: 'long', year: 'numeric' }),
    );
  });

  it.each([
    ['7 days is prev7', new Date(2026, 5, 13, 8), 'prev7'],
    ['8 days is prev30', new Date(2026, 5, 12, 20), 'prev30'],
    ['30 days is prev30', new Date(2026, 4, 21, 1), 'prev30'],
    ['31 days is a month', new Date(2026, 4, 20, 23), '2026-05'],
    ['tomorrow is today', new Date(2026, 5, 21, 10), 'today'],
  ])('%s', (_n, when, key) => {
    expect(groupChatsByRecency([chat('x', when.toISOString())], now)[0]!.key).toBe(key);
  });

  it('falls back to createdAt, then to the epoch month, listed last', () => {
    const out = groupChatsByRecency(
      [
        chat('none'),
        chat('bad', 'garbage'),
        chat('c', undefined, new Date(2026, 5, 20, 8).toISOString()),
      ],
      now,
    );
    expect(out.map((g) => g.key)).toEqual(['today', '1970-01']);
    expect(out[1]!.chats.map((c) => c.id)).toEqual(['bad', 'none']);
  });

  it('orders newest first, equal times by ascending id', () => {
    const at = new Date(2026, 5, 20, 8).toISOString();
    const later = new Date(2026, 5, 20, 8, 30).toISOString();
    expect(shape([chat('b', at), chat('a', at), chat('Z', at), chat('n', later)], now)).toEqual([
      ['today', ['n', 'Z', 'a', 'b']],
    ]);
  });

  it('counts the day after a daylight-saving change as yesterday', () => {
    // Clocks went forward on 29 March 2026 in Berlin: 28 March has 24 h, 29 March 23 h.
    const after = new Date(2026, 2, 30, 0, 30);
    expect(
      groupChatsByRecency([chat('x', new Date(2026, 2, 29, 0, 10).toISOString())], after)[0]!.key,
    ).toBe('yesterday');
    const autumn = new Date(2026, 9, 26, 0, 30); // the day after 25 October (25 h)
    expect(
      groupChatsByRecency([chat('x', new Date(2026, 9, 25, 23, 50).toISOString())], autumn)[0]!.key,
    ).toBe('yesterday');
  });

  it('gives no groups for no chats', () => {
    expect(groupChatsByRecency([], now)).toEqual([]);
  });
});

describe('defaultCollapsed', () => {
  it.each([
    ['today', false],
    ['yesterday', false],
    ['prev7', false],
    ['prev30', true],
    ['2026-05', true],
  ])('%s → %s', (key, want) => {
    expect(defaultCollapsed(key)).toBe(want);
  });
});

describe('readGroupOverrides', () => {
  it.each([
    ['{"expanded":{"today":false,"prev30":true,"bad":1}}', { today: false, prev30: true }],
    ['not json', {}],
    ['{"expanded":[true]}', {}],
    ['null', {}],
  ])('%s', (stored, want) => {
    localStorage.setItem('tovi.chatGroups.w', stored);
    expect(readGroupOverrides('w')).toEqual(want);
  });
});

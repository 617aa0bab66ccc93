import { describe, expect, it } from 'vitest';
import type { Agent, ConnectorSummary, Skill } from '../../api';
import { autoGrow, growToFit } from './autoGrow';
import { chipTexts, compactTokens, ringState } from './contextGauge';
import {
  buildMentionList,
  clampHighlight,
  computeCaretCoords,
  moveHighlight,
  placeMentionPopup,
  scanMention,
  CLOSED_SCAN,
} from './mentions';
import { filterConnectors, filterSkills, skipTooltip } from './menuRules';
import { nextOptionIndex } from './ModelMenu';

describe('scanMention', () => {
  it.each([
    ['@ as first character', '@', 1, { open: true, query: '', startIndex: 0 }],
    ['after a blank', 'hi @fi', 6, { open: true, query: 'fi', startIndex: 3 }],
    ['after a line break', 'hi\n@x', 5, { open: true, query: 'x', startIndex: 3 }],
    ['caret inside the word', 'see @health now', 8, { open: true, query: 'hea', startIndex: 4 }],
    ['e-mail address', 'mail me@x', 9, CLOSED_SCAN],
    ['blank typed after the query', '@fit ', 5, CLOSED_SCAN],
    ['caret at 0', '@x', 0, CLOSED_SCAN],
    ['no @', 'hello', 5, CLOSED_SCAN],
  ])('%s', (_n, text, caret, want) => {
    expect(scanMention(text, caret)).toEqual(want);
  });
});

const skill = (id: string, title: string, description = '', domain = ''): Skill => ({
  id,
  title,
  description,
  icon: '',
  domain,
});
const agent = (id: string, title: string, description = '', category = ''): Agent => ({
  id,
  title,
  description,
  icon: '',
  category,
});
const conn = (id: string, ready: boolean, name?: string): ConnectorSummary => ({
  id,
  name,
  kind: 'mcp',
  type: 'jira',
  enabled: true,
  ready,
});

describe('buildMentionList', () => {
  it('empty query: skills, agents, ready connectors, each by title', () => {
    const list = buildMentionList(
      [skill('s2', 'Zeta'), skill('s1', 'Alpha')],
      [agent('a1', 'Beta')],
      [conn('c1', true, 'Tickets'), conn('c2', false, 'Off')],
      '',
    );
    expect(list.map((i) => `${i.kind}:${i.title}`)).toEqual([
      'skill:Alpha',
      'skill:Zeta',
      'agent:Beta',
      'connector:Tickets',
    ]);
  });

  it('ranks exact, prefix, contains, then description or tag', () => {
    const list = buildMentionList(
      [
        skill('s1', 'Health'),
        skill('s2', 'Health check'),
        skill('s3', 'Other', 'checks system health'),
        skill('s4', 'Unrelated'),
      ],
      [agent('a1', 'health'), agent('a2', 'System health', '', '')],
      [conn('c1', false, 'health')],
      '  HEALTH ',
    );
    expect(list.map((i) => i.id)).toEqual(['s1', 'a1', 's2', 'a2', 's3']);
  });

  it('matches connectors by tag and never lists one that is not ready', () => {
    expect(
      buildMentionList(
        [],
        [],
        [conn('c1', true, 'Tickets'), conn('c2', false, 'Jira too')],
        'jira',
      ).map((i) => i.id),
    ).toEqual(['c1']);
  });

  it('keeps at most 20 rows', () => {
    const many = Array.from({ length: 30 }, (_, i) =>
      skill(`s${i}`, `Skill ${String(i).padStart(2, '0')}`),
    );
    expect(buildMentionList(many, [], [], '')).toHaveLength(20);
  });
});

describe('mention popup placement and highlight', () => {
  const view = { width: 1000, height: 800 };
  it.each([
    [
      'below the caret line',
      { top: 100, left: 50 },
      { width: 300, height: 200 },
      { top: 130, left: 50 },
    ],
    [
      'above when the bottom has no room',
      { top: 700, left: 50 },
      { width: 300, height: 200 },
      { top: 490, left: 50 },
    ],
    [
      'pulled in from the right edge',
      { top: 100, left: 900 },
      { width: 300, height: 200 },
      { top: 130, left: 692 },
    ],
    [
      'parked off screen without coordinates',
      null,
      { width: 300, height: 200 },
      { top: -9999, left: -9999 },
    ],
  ])('%s', (_n, caret, popup, want) => {
    expect(placeMentionPopup(caret, popup, 20, view)).toEqual(want);
  });

  it('computes caret coordinates from the text area and marker boxes', () => {
    expect(
      computeCaretCoords({ textareaRect: { top: 10, left: 20 }, markerRect: { top: 5, left: 7 } }),
    ).toEqual({ top: 15, left: 27 });
    expect(computeCaretCoords(null)).toBeNull();
  });

  // A text area at (500, 20), 300 wide and 120 high, lines 20 high.
  const box = { top: 500, left: 20, width: 300, height: 120 };
  it.each([
    ['unscrolled', { top: 40, left: 30 }, 0, { top: 540, left: 50 }],
    [
      'scrolled: the "@" moves up with the text',
      { top: 240, left: 30 },
      180,
      { top: 560, left: 50 },
    ],
    [
      'scrolled above the top: held at the top edge',
      { top: 40, left: 30 },
      180,
      { top: 500, left: 50 },
    ],
    [
      'below the visible part: held on the last line',
      { top: 400, left: 30 },
      0,
      { top: 600, left: 50 },
    ],
  ])('places the caret inside the scrolled text area: %s', (_n, marker, scrollTop, want) => {
    expect(
      computeCaretCoords({
        textareaRect: box,
        markerRect: { ...marker, height: 20 },
        scroll: { top: scrollTop, left: 0 },
      }),
    ).toEqual(want);
  });

  it.each([
    [0, 3, 1, 1],
    [2, 3, 1, 0],
    [0, 3, -1, 2],
    [0, 0, 1, 0],
  ] as const)('moving %i in %i rows by %i gives %i', (from, len, d, want) => {
    expect(moveHighlight(from, len, d)).toBe(want);
  });

  it('clamps a highlight past the end of a shrunken list', () => {
    expect(clampHighlight(5, 2)).toBe(1);
    expect(clampHighlight(5, 0)).toBe(0);
  });
});

describe('context gauge', () => {
  it.each([
    [0.7, 'ok'],
    [0.70001, 'warn'],
    [0.9, 'warn'],
    [0.90001, 'full'],
    [1.5, 'full'],
  ] as const)('fill %f is %s', (pct, state) => {
    expect(ringState(pct)).toBe(state);
  });

  it.each([
    [0, '0'],
    [-5, '0'],
    [Number.NaN, '0'],
    [999, '999'],
    [1000, '1k'],
    [3200, '3.2k'],
    [9960, '10k'],
    [124000, '124k'],
  ])('compact %d is %s', (n, want) => {
    expect(compactTokens(n)).toBe(want);
  });

  it('labels the ratio and marks an estimate; usage only in the tooltip', () => {
    const t = chipTexts(70001, 100000, false, { prompt: 3200, completion: 124000, total: 127200 })!;
    expect(t.label).toBe('70%');
    expect(t.summary).toBe(
      `${(70001).toLocaleString()} / ${(100000).toLocaleString()} (70%) · estimate`,
    );
    expect(t.tooltip).toBe(`${t.summary} · used: 3.2k in, 124k out`);
    expect(chipTexts(150000, 100000, true)).toMatchObject({ label: '150%', fill: 1 });
    expect(chipTexts(-5, 100000, true)?.label).toBe('0%');
  });

  it.each([0, -1, Number.NaN])('window %f shows no chip', (w) => {
    expect(chipTexts(10, w, true)).toBeNull();
  });
});

describe('composer growth and menus', () => {
  it('grows to the content and stops at 160 pixels', () => {
    const el = { scrollHeight: 48, style: { height: '' } };
    autoGrow(el);
    expect(el.style.height).toBe('48px');
    el.scrollHeight = 900;
    autoGrow(el);
    expect(el.style.height).toBe('160px');
  });

  it.each([
    ['text that fits leaves the height alone', 24, 24, '24px'],
    ['overflowing text grows the area', 48, 24, '48px'],
    ['growth stops at 160 pixels', 900, 24, '160px'],
  ])('growing without a reset: %s', (_name, scrollHeight, clientHeight, want) => {
    const el = { scrollHeight, clientHeight, style: { height: '24px' } };
    growToFit(el);
    expect(el.style.height).toBe(want);
  });

  it('filters trimmed and case-insensitive across the named fields', () => {
    expect(
      filterSkills([skill('s', 'Code review', 'ABAP', 'Development')], '  develop '),
    ).toHaveLength(1);
    expect(filterConnectors([conn('c', true)], 'JIRA').map((c) => c.id)).toEqual(['c']);
    expect(filterConnectors([conn('c', true)], 'nothing')).toEqual([]);
  });

  it.each([
    [
      { source: 'skip-stage1-confidence', confidence: 0.42 },
      'Auto-select found no confident match (42%). If this repeats with a local model, lower the threshold in Settings → Chat.',
    ],
    [
      { source: 'skip-stage2' },
      'Auto-select classifier was unavailable; retried and fell back to the base persona.',
    ],
    [{ source: 'skip-stage1-empty' }, 'Auto-select could not pick a skill or agent.'],
  ])('skip hint %j', (skip, want) => {
    expect(skipTooltip(skip)).toBe(want);
  });

  it.each([
    [-1, 'ArrowDown', 0],
    [4, 'ArrowDown', 4],
    [0, 'ArrowUp', 0],
    [2, 'Home', 0],
    [1, 'End', 4],
    [1, 'x', null],
  ])('model option from %i on %s goes to %j', (cur, key, want) => {
    expect(nextOptionIndex(cur, 5, key)).toBe(want);
  });
});

import { describe, expect, it } from 'vitest';
import { nodeSubtitle } from './kinds';

const long = (n: number) => 'x'.repeat(n);

describe('nodeSubtitle', () => {
  it.each<[string, Record<string, unknown>, string]>([
    ['schedule-trigger', { cron: '  0 9 * * *  ' }, '0 9 * * *'],
    ['schedule-trigger', { cron: '   ' }, '(no schedule)'],
    ['schedule-trigger', {}, '(no schedule)'],
    ['ai', { text: '' }, '(no prompt)'],
    ['ai', { text: '\n  \n' }, '(no prompt)'],
    ['ai', { text: '  First line\nsecond line' }, 'First line'],
    ['ai', { text: long(48) }, long(48)],
    ['ai', { text: long(49) }, `${long(47)}…`],
    // Counted in characters, so a character outside the basic plane is never cut in half.
    ['ai', { text: '📊'.repeat(48) }, '📊'.repeat(48)],
    ['ai', { text: `${long(46)}📊📊📊` }, `${long(46)}📊…`],
    ['landscape', { catalogID: ' $ZDEMO ' }, '$ZDEMO'],
    ['landscape', {}, '(no scope)'],
    ['visualization', {}, 'generate'],
    ['visualization', { vizMode: 'embed' }, 'embed'],
    ['email', { text: 'x' }, ''],
  ])('%s %j gives %s', (kind, config, subtitle) => {
    expect(nodeSubtitle(kind, config)).toBe(subtitle);
  });
});

import { describe, expect, it } from 'vitest';
import { parseHtmlReportBlock, parseReportTitleFromInfo } from './parse';

describe('parseHtmlReportBlock', () => {
  it.each([
    ['empty text', '', null],
    [
      'double-quoted title',
      'x\n```html-report title="Sales"\n<p>a</p>\n```\n',
      { title: 'Sales', html: '<p>a</p>' },
    ],
    [
      'single-quoted title',
      "```html-report title='Sales'\n<p>a</p>\n```",
      { title: 'Sales', html: '<p>a</p>' },
    ],
    [
      'mixed quotes close',
      '```html-report title="Sales\'\n<p>a</p>\n```',
      { title: 'Sales', html: '<p>a</p>' },
    ],
    [
      'the last block wins',
      '```html-report title="A"\n1\n```\n```html-report title="B"\n2\n```',
      { title: 'B', html: '2' },
    ],
    [
      'backticks mid-line end the body',
      '```html-report title="T"\n<p>a ``` b</p>\n```',
      { title: 'T', html: '<p>a ' },
    ],
    ['empty body', '```html-report title="T"\n```', { title: 'T', html: '' }],
    [
      'trailing line feeds removed',
      '```html-report title="T"\nbody\n\n\n```',
      { title: 'T', html: 'body' },
    ],
    [
      'line feed before the title',
      '```html-report\ntitle="T" rest\nbody\n```',
      { title: 'T', html: 'body' },
    ],
    ['no title: no block', '```html-report\nbody\n```', null],
    ['attribute before the title: no block', '```html-report lang="x" title="T"\nbody\n```', null],
    ['unclosed: no block', '```html-report title="T"\n<p>streaming', null],
  ])('%s', (_n, text, want) => {
    expect(parseHtmlReportBlock(text)).toEqual(want);
  });
});

describe('parseReportTitleFromInfo', () => {
  it.each([
    ['html-report title="Sales"', 'Sales'],
    ["html-report title='Sales'", 'Sales'],
    ['html-report lang="de" title="Q3 Sales" title="Other"', 'Q3 Sales'],
    ['html-report', null],
    ['html-report title=""', null],
  ])('%s', (info, want) => {
    expect(parseReportTitleFromInfo(info)).toBe(want);
  });
});

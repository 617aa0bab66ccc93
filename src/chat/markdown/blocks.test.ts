import { describe, expect, it } from 'vitest';
import { parseMarkdown, type MdBlock } from './blocks';

const blocks = (t: string): readonly MdBlock[] => parseMarkdown(t).blocks;

describe('block layer', () => {
  it.each<[string, string, MdBlock[]]>([
    ['three hashes: heading', '### Title', [{ kind: 'heading', level: 3, text: 'Title' }]],
    ['four hashes: paragraph', '#### Title', [{ kind: 'paragraph', text: '#### Title' }]],
    ['rules', '---\n***\n___  ', [{ kind: 'hr' }, { kind: 'hr' }, { kind: 'hr' }]],
    ['quote lines join', '> a\n>b', [{ kind: 'quote', text: 'a\nb' }]],
    ['ordered list renumbers', '3. a\n7. b', [{ kind: 'ol', items: ['a', 'b'] }]],
    [
      'no lazy continuation',
      '- a\nmore',
      [
        { kind: 'ul', items: ['a'] },
        { kind: 'paragraph', text: 'more' },
      ],
    ],
    ['indented marker is ordinary', 'x\n  - y', [{ kind: 'paragraph', text: 'x\n  - y' }]],
    [
      'list kinds split',
      '- a\n+ b\n1. c',
      [
        { kind: 'ul', items: ['a', 'b'] },
        { kind: 'ol', items: ['c'] },
      ],
    ],
    [
      'blank ends a paragraph',
      'a\nb\n\nc',
      [
        { kind: 'paragraph', text: 'a\nb' },
        { kind: 'paragraph', text: 'c' },
      ],
    ],
    ['code fence, info ignored', '```abap\nDATA x.\n```', [{ kind: 'code', text: 'DATA x.' }]],
    [
      'closer may carry text',
      '```\na\n```junk\nb',
      [
        { kind: 'code', text: 'a' },
        { kind: 'paragraph', text: 'b' },
      ],
    ],
    [
      'open fence at end is code so far',
      'intro\n```\nline 1\n',
      [
        { kind: 'paragraph', text: 'intro' },
        { kind: 'code', text: 'line 1\n' },
      ],
    ],
    [
      'fence flushes prose first',
      'a\n```\nb\n```',
      [
        { kind: 'paragraph', text: 'a' },
        { kind: 'code', text: 'b' },
      ],
    ],
    ['indented backticks are prose', ' ```\nx', [{ kind: 'paragraph', text: ' ```\nx' }]],
    [
      'report streaming',
      '```html-report title="Sales"\n<html><body>',
      [{ kind: 'report', title: 'Sales', streaming: true }],
    ],
    [
      'report closed, single quotes',
      "```html-report title='Sales'\n<p>x</p>\n```",
      [{ kind: 'report', title: 'Sales', streaming: false }],
    ],
    [
      'report without title',
      '```html-report\n<p>x</p>\n```',
      [{ kind: 'report', title: null, streaming: false }],
    ],
    [
      'html-reports is a code fence',
      '```html-reports\n<p>x</p>\n```',
      [{ kind: 'code', text: '<p>x</p>' }],
    ],
  ])('%s', (_name, input, want) => {
    expect(blocks(input)).toEqual(want);
  });

  it('gives the same blocks when fed in pieces as in one go', () => {
    const doc = [
      '# Head',
      '',
      'para **one**\nline two',
      '',
      '- a',
      '- b',
      '',
      '```js',
      'x = 1',
      '',
      'y = 2',
      '```',
      '> q',
      '',
      '```html-report title="R"',
      '<h1>r</h1>',
      '```',
      '1. x',
      '2. y',
      '---',
      'tail',
    ].join('\n');
    for (const step of [1, 3, 4, 17]) {
      let prev = null;
      for (let n = step; n < doc.length + step; n += step) {
        const text = doc.slice(0, n);
        prev = parseMarkdown(text, prev);
        expect(prev.blocks).toEqual(parseMarkdown(text).blocks);
      }
    }
  });

  it('keeps settled blocks as the same objects while the tail streams', () => {
    const first = parseMarkdown('one\n\ntwo\n\nthr');
    const next = parseMarkdown('one\n\ntwo\n\nthree', first);
    expect(next.blocks[0]).toBe(first.blocks[0]);
    expect(next.blocks[1]).toBe(first.blocks[1]);
    expect(next.blocks[2]).toEqual({ kind: 'paragraph', text: 'three' });
    expect(parseMarkdown('one\n\ntwo\n\nthree', next)).toBe(next);
  });

  it('parses from scratch when the text is not an extension', () => {
    const first = parseMarkdown('abc\n\ndef');
    const other = parseMarkdown('xyz\n\ndef', first);
    expect(other.blocks[0]).toEqual({ kind: 'paragraph', text: 'xyz' });
  });
});

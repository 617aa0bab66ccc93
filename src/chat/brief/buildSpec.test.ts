import { describe, expect, it } from 'vitest';
import { parseCodeBlocks, parseSpecBlock, unsafeProjectPath } from './buildSpec';

const fence = '```';

describe('parseSpecBlock', () => {
  it.each([
    ['empty text', '', null],
    ['no block', 'just words', null],
    ['the last of two blocks', `${fence}spec\none\n${fence}\n${fence}spec\ntwo\n\n${fence}`, 'two'],
    ['an unterminated block', `${fence}spec\nstreaming…`, null],
    ['a longer info string', `${fence}specification v2\nbody\n${fence}`, 'body'],
    ['an empty body', `${fence}spec\n${fence}`, ''],
  ])('%s', (_n, text, want) => {
    expect(parseSpecBlock(text)).toBe(want);
  });
});

describe('parseCodeBlocks', () => {
  it('takes blocks with a quoted file attribute, in order', () => {
    const text = [
      `${fence}code file="src/a.abap"`,
      'A',
      '',
      fence,
      `${fence}code`,
      'ignored',
      fence,
      `${fence}code lang=abap file='src/b.abap'`,
      'B',
      fence,
      `${fence}code myfile="x"`,
      'not a file attribute',
      fence,
    ].join('\n');
    expect(parseCodeBlocks(text)).toEqual([
      { file: 'src/a.abap', content: 'A' },
      { file: 'src/b.abap', content: 'B' },
    ]);
  });

  it('ignores an unterminated block and empty text', () => {
    expect(parseCodeBlocks(`${fence}code file="a"\nA`)).toEqual([]);
    expect(parseCodeBlocks('')).toEqual([]);
  });
});

describe('unsafeProjectPath', () => {
  it.each([
    ['src/zcl_demo.abap', null],
    ['src/sub/dir/file.txt', null],
    ['src/..hidden', null],
    ['', 'empty path'],
    ['   ', 'empty path'],
    ['/etc/passwd', 'absolute path'],
    ['../outside.txt', 'contains ".."'],
    ['src/../../x', 'contains ".."'],
    ['src\\win.txt', 'contains a backslash'],
    ['C:/x.txt', 'drive letter'],
    ['src/a\0.txt', 'contains a NUL character'],
  ])('%j → %j', (path, want) => {
    expect(unsafeProjectPath(path)).toBe(want);
  });
});

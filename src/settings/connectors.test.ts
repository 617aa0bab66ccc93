import { describe, expect, it } from 'vitest';
import type { ConnectorConfig, FileSettings } from '../api';
import {
  addConnector,
  argsShown,
  argsToText,
  deleteConnector,
  envShown,
  envToText,
  isA2ARow,
  isDriveRow,
  isStdioRow,
  retypeConnector,
  showsBaseUrl,
  textToArgs,
  textToEnv,
  updateConnector,
} from './connectors';

const doc = (connectors: ConnectorConfig[]): FileSettings => ({ providers: [], connectors });

describe('args and env text', () => {
  it.each([
    ['blank lines and outer blanks are dropped', '  -y \n\n\n server  \n', ['-y', 'server']],
    ['spaces inside a line stay one argument', '--name  My Server', ['--name  My Server']],
    ['quotes are kept as typed', '"quoted arg"\n\'x\'', ['"quoted arg"', "'x'"]],
    ['carriage returns of pasted text are trimmed', 'a\r\nb\r\n', ['a', 'b']],
    ['nothing', '', []],
  ])('args: %s', (_, text, args) => {
    expect(textToArgs(text)).toEqual(args);
    expect(textToArgs(argsToText(args))).toEqual(args);
  });

  it.each([
    [
      'a later key wins; lines without a key are skipped',
      'A=1\n=skipped\nno equals sign\nA=2',
      { A: '2' },
    ],
    [
      '"=" inside a value stays in the value',
      'URL=https://x.example?a=b=c',
      { URL: 'https://x.example?a=b=c' },
    ],
    ['blank lines and outer blanks of a line', '\n  KEY = v \n\n', { KEY: ' v' }],
    ['an empty value', 'EMPTY=', { EMPTY: '' }],
    ['quotes belong to the value', 'Q="two words"', { Q: '"two words"' }],
  ])('env: %s', (_, text, env) => {
    expect(textToEnv(text)).toEqual(env);
    expect(textToEnv(envToText(env))).toEqual(env);
  });

  it('treats a key named like a built-in property as data', () => {
    const env = textToEnv('__proto__=x\nconstructor=y');
    expect(Object.getPrototypeOf(env)).toBe(Object.prototype);
    expect(Object.entries(env)).toEqual([
      ['__proto__', 'x'],
      ['constructor', 'y'],
    ]);
  });

  it('keeps the typed text while it parses to the row, else shows the row', () => {
    expect(argsShown('a\n\n', ['a'])).toBe('a\n\n');
    expect(argsShown('a\n\n', ['b', 'c'])).toBe('b\nc');
    expect(argsShown(undefined, undefined)).toBe('');
    expect(envShown('A=1\n', { A: '1' })).toBe('A=1\n');
    expect(envShown('A=1\n', { B: '2', C: '3' })).toBe('B=2\nC=3');
  });
});

describe('row kinds', () => {
  const row = (type: string | undefined, kind: ConnectorConfig['kind']): ConnectorConfig => ({
    id: 'c',
    kind,
    type,
  });
  it.each([
    // type, kind, drive, stdio, a2a, base URL
    ['jira', 'native', false, false, false, true],
    ['custom', 'native', false, false, false, true],
    [undefined, 'native', false, false, false, true],
    ['gdrive', 'native', true, false, false, false],
    ['onedrive', 'native', true, false, false, false],
    ['mcp-stdio', 'mcp', false, true, false, false],
    ['mcp-http', 'mcp', false, false, false, true],
    ['a2a', 'a2a', false, false, true, true],
  ] as const)('%s (%s)', (type, kind, drive, stdio, a2a, base) => {
    const r = row(type, kind);
    expect([isDriveRow(r), isStdioRow(r), isA2ARow(r), showsBaseUrl(r)]).toEqual([
      drive,
      stdio,
      a2a,
      base,
    ]);
  });
});

describe('connector drafts', () => {
  it('adds a preset row; an A2A row starts with bearer authentication', () => {
    const d = addConnector(addConnector(doc([]), 'a2a'), 'no-such-type');
    const [a2a, fallback] = d.connectors!;
    expect(a2a).toMatchObject({
      name: 'A2A — Agent2Agent',
      kind: 'a2a',
      type: 'a2a',
      enabled: true,
      params: { authMethod: 'bearer' },
    });
    expect(a2a!.id).toMatch(/^conn-[0-9a-z-]{8}$/);
    expect(fallback).toMatchObject({ name: 'Jira', type: 'jira', kind: 'native' });
    expect(fallback!.params).toBeUndefined();
  });

  it('the Type choice sets type and kind only', () => {
    const d = doc([{ id: 'c', name: 'Mine', kind: 'native', type: 'jira', baseUrl: 'https://a' }]);
    const next = retypeConnector(d, 'c', 'a2a').connectors![0];
    expect(next).toEqual({ id: 'c', name: 'Mine', kind: 'a2a', type: 'a2a', baseUrl: 'https://a' });
    expect(retypeConnector(d, 'c', 'not-a-preset')).toBe(d);
  });

  it.each([
    ['another host drops a masked token', 'https://other.example.com', ''],
    ['the same host with a new path keeps it', 'https://tickets.example.com/jira', 'abc••••wxyz'],
    ['a port change is another host', 'https://tickets.example.com:8443', ''],
  ])('%s', (_, baseUrl, token) => {
    const d = doc([
      {
        id: 'c',
        kind: 'native',
        type: 'jira',
        baseUrl: 'https://tickets.example.com',
        token: 'abc••••wxyz',
      },
    ]);
    expect(updateConnector(d, 'c', { baseUrl }).connectors![0]!.token).toBe(token);
  });

  it('never drops a token the user typed in plain, or one typed with the address', () => {
    const d = doc([
      { id: 'c', kind: 'native', type: 'jira', baseUrl: 'https://a.example', token: 'plain' },
    ]);
    expect(updateConnector(d, 'c', { baseUrl: 'https://b.example' }).connectors![0]!.token).toBe(
      'plain',
    );
  });

  it('changes nothing for an unknown id, and deletes only the named row', () => {
    const d = doc([
      { id: 'a', kind: 'mcp' },
      { id: 'b', kind: 'a2a' },
    ]);
    expect(updateConnector(d, 'zz', { name: 'x' })).toBe(d);
    expect(deleteConnector(d, 'zz')).toBe(d);
    expect(deleteConnector(d, 'a').connectors!.map((c) => c.id)).toEqual(['b']);
  });
});

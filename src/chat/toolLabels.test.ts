import { describe, expect, it } from 'vitest';
import { describeToolCall, humanizeToolName, TOOL_LABELS } from './toolLabels';

describe('describeToolCall', () => {
  it.each([
    ['row key wins', 'GetClass', { name: 'ZCL_FOO' }, { verb: 'Reading class', detail: 'ZCL_FOO' }],
    [
      'priority scan when row key absent',
      'GetTable',
      { table: 'T001' },
      { verb: 'Reading table', detail: 'T001' },
    ],
    [
      'row key beats priority keys',
      'GetTable',
      { name: 'X', table_name: 'MARA' },
      { verb: 'Reading table', detail: 'MARA' },
    ],
    [
      'unmapped: humanized, numbers passed over',
      'FooBarBaz',
      { limit: 5, filter: 'x' },
      { verb: 'Foo bar baz', detail: 'x' },
    ],
    ['no args, no detail', 'ListDumps', undefined, { verb: 'Listing dumps' }],
    [
      'empty strings, lists and objects never count',
      'GetClass',
      { name: '', tags: ['a'], o: { name: 'n' } },
      { verb: 'Reading class' },
    ],
    ['blank name', '   ', undefined, { verb: 'tool' }],
    ['separators only stays as is', '__', {}, { verb: '__' }],
    [
      'universal tool by action',
      'SAP',
      { action: 'GetClass', target: 'ZCL_X' },
      { verb: 'Reading class', detail: 'ZCL_X' },
    ],
    [
      'universal tool by prefix',
      'SAP.GetTable',
      { params: { table_name: 'MARA' } },
      { verb: 'Reading table', detail: 'MARA' },
    ],
    [
      'params overlay target object',
      'SAP.GetClass',
      { target: { name: 'A' }, params: { name: 'B' } },
      { verb: 'Reading class', detail: 'B' },
    ],
    [
      'universal tool scans only target and params',
      'SAP.GetClass',
      { name: 'IGNORED' },
      { verb: 'Reading class' },
    ],
    ['bare universal tool', 'SAP', undefined, { verb: 'SAP' }],
    ['universal tool with unmapped action', 'SAP.ReadObject', {}, { verb: 'Read object' }],
    [
      'blank action falls back to the prefix',
      'SAP.GetClass',
      { action: '  ' },
      { verb: 'Reading class' },
    ],
    ['blank action on a bare universal tool', 'SAP', { action: ' \t' }, { verb: 'SAP' }],
    [
      'action is trimmed',
      'SAP',
      { action: ' GetClass ', target: 'Z' },
      { verb: 'Reading class', detail: 'Z' },
    ],
  ])('%s', (_n, name, args, want) => {
    expect(describeToolCall(name, args as Record<string, unknown> | undefined)).toEqual(want);
  });

  it('cuts a long detail to 96 code units ending in an ellipsis', () => {
    const sql = 'S'.repeat(300);
    const { detail } = describeToolCall('RunQuery', { sql_query: sql });
    expect(detail).toHaveLength(96);
    expect(detail!.endsWith('…')).toBe(true);
    expect(describeToolCall('RunQuery', { sql_query: 'S'.repeat(96) }).detail).toHaveLength(96);
    expect(describeToolCall('RunQuery', { sql_query: 'S'.repeat(96) }).detail).not.toContain('…');
  });

  it('holds all 49 catalogue rows with a verb', () => {
    expect(Object.keys(TOOL_LABELS)).toHaveLength(49);
    for (const row of Object.values(TOOL_LABELS)) expect(row.verb).not.toBe('');
  });

  it('does not read labels off the object prototype', () => {
    expect(describeToolCall('constructor', {}).verb).toBe('constructor');
    expect(describeToolCall('toString', { x: 'y' })).toEqual({ verb: 'to string', detail: 'y' });
  });
});

describe('humanizeToolName', () => {
  it.each([
    ['GetCalleesOf', 'Get callees of'],
    ['mind_search', 'mind search'],
    ['SAP.ReadObject', 'SAP read object'],
    ['GetAPIReleaseState', 'Get API release state'],
    ['RunATCCheck', 'Run ATC check'],
    ['get-v2-Items', 'get v2 items'],
    ['list_RFC_dests', 'list RFC dests'],
    ['read 2024 data', 'read 2024 data'],
    ['Fetch..LONGWORD', 'Fetch longword'],
    ['-.-', '-.-'],
  ])('%s → %s', (input, want) => {
    expect(humanizeToolName(input)).toBe(want);
  });
});

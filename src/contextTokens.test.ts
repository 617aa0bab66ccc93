import { describe, expect, it } from 'vitest';
import {
  calibratedEstimate,
  calibrateRatio,
  contextWindow,
  DEFAULT_CONTEXT_BUDGET,
  estimateTokens,
  formatContextLabel,
  type TokenMessage,
} from './contextTokens';

const msg = (content: string, role: TokenMessage['role'] = 'user'): TokenMessage => ({
  role,
  content,
});

describe('estimateTokens', () => {
  it.each<[string, TokenMessage[], number]>([
    ['no messages', [], 3],
    ['an empty content counts 0', [msg('')], 7],
    ['four ASCII bytes are one token', [msg('abcd')], 8],
    ['five bytes round up', [msg('abcde')], 9],
    ['UTF-8 bytes, not characters', [msg('ééé')], 3 + 4 + 2], // 6 bytes
    ['ASCII beside one accented letter', [msg('abcdefgé')], 3 + 4 + 3], // 9 bytes
    ['a surrogate pair is four bytes', [msg('😀')], 3 + 4 + 1],
    ['three CJK characters are nine bytes', [msg('日本語')], 3 + 4 + 3],
    ['every role counts alike', [msg('abcd', 'system'), msg('abcd', 'assistant')], 3 + 5 + 5],
  ])('%s', (_n, messages, tokens) => {
    expect(estimateTokens(messages)).toBe(tokens);
  });
});

describe('contextWindow', () => {
  it.each([
    ['', 100000],
    ['   ', DEFAULT_CONTEXT_BUDGET],
    ['unknown-model', 100000],
    ['gpt-4o-mini', 128000],
    ['  GPT-4o  ', 128000],
    ['gpt-4', 8192],
    ['gpt-4.1-mini', 1047576],
    ['gpt-5.4', 400000],
    ['claude-sonnet-4-6@default', 200000],
    ['gemini-3-pro-preview', 1048576],
    ['gemini-1.5-pro-002', 2097152],
    ['o1-mini', 128000],
    ['local::llama3.1:8b', 131072],
    ['local::', DEFAULT_CONTEXT_BUDGET],
  ])('%j has %i tokens', (id, tokens) => {
    expect(contextWindow(id)).toBe(tokens);
  });
});

describe('calibration', () => {
  it.each([
    [1200, 1000, 1.2],
    [100, 1000, 0.25],
    [9000, 1000, 4],
    [0, 1000, 1],
    [1000, 0, 1],
    [-5, 10, 1],
    [NaN, 10, 1],
    [Infinity, 10, 1],
    [10, Infinity, 1],
  ])('calibrateRatio(%d, %d) = %d', (real, est, ratio) => {
    expect(calibrateRatio(real, est)).toBe(ratio);
  });

  it.each([
    [1000, 1.2, 1200],
    [333, 1.5, 500], // 499.5 rounds up
    [10, 0.33, 3],
    [10, -2, 0],
    [0, 2, 0],
    [-10, 2, 0],
    [NaN, 2, 0],
    [Infinity, 1, 0],
    [10, NaN, 0],
    [10, Infinity, 0],
  ])('calibratedEstimate(%d, %d) = %d', (raw, ratio, out) => {
    expect(calibratedEstimate(raw, ratio)).toBe(out);
  });

  it.each([
    [0, '0%'],
    [0.425, '43%'],
    [0.994, '99%'],
    [1.5, '150%'],
    [-0.1, '0%'],
    [NaN, '0%'],
    [Infinity, '0%'],
  ])('formatContextLabel(%d) = %s', (ratio, label) => {
    expect(formatContextLabel(ratio)).toBe(label);
  });
});

import { describe, expect, it } from 'vitest';
import { HEIGHT_SCRIPT, injectThemeTokens } from './theme';

const count = (s: string, needle: string) => s.split(needle).length - 1;
const styleOf = (id: string) =>
  /<style data-tovi-theme>[^<]*<\/style>/.exec(injectThemeTokens('', id))![0];

describe('injectThemeTokens', () => {
  it('writes the fifteen properties in table order', () => {
    const style = styleOf('paper-ink');
    const names = [...style.matchAll(/(--[a-z0-9-]+):/g)].map((m) => m[1]);
    expect(names).toEqual([
      '--ink',
      '--ink-dim',
      '--ink-mute',
      '--panel',
      '--panel-2',
      '--panel-3',
      '--line',
      '--red',
      '--red-bright',
      '--red-deep',
      '--ok',
      '--warn',
      '--alert',
      '--sans',
      '--mono',
    ]);
    expect(style).toContain(':root{--ink:#09090b;--ink-dim:#52525b;');
    expect(style).toContain(
      '--sans:-apple-system, BlinkMacSystemFont, "Inter", "Segoe UI", Roboto, "Helvetica Neue", sans-serif;' +
        '--mono:ui-monospace, "SF Mono", "JetBrains Mono", Menlo, Consolas, "Liberation Mono", monospace}',
    );
  });

  it.each([
    ['carbon', '--panel:#141417'],
    ['', '--ink:#223548'],
    ['no-such-theme', '--ink:#223548'],
    ['constructor', '--ink:#223548'],
    ['__proto__', '--ink:#223548'],
  ])('theme %j injects %s', (id, want) => {
    expect(styleOf(id)).toContain(want);
  });

  it.each([
    [
      'after the head tag',
      '<html><head><title>x</title></head><body></body></html>',
      (out: string) => out.startsWith('<html><head><style data-tovi-theme>'),
    ],
    [
      'in front of a root-only style, so the page wins',
      '<html><head><meta charset="utf-8"><style> :root{--ink:#123456} </style></head></html>',
      (out: string) =>
        /<meta charset="utf-8"><style data-tovi-theme>.*<\/script><style> :root/.test(out),
    ],
    [
      'after the head tag when the page style holds other rules',
      '<html><head><meta charset="utf-8"><style>:root{--ink:#1} body{margin:0}</style></head></html>',
      (out: string) => out.startsWith('<html><head><style data-tovi-theme>'),
    ],
    [
      'in a new head after the html tag',
      '<html lang="en"><body>x</body></html>',
      (out: string) =>
        out.startsWith('<html lang="en"><head><style data-tovi-theme>') &&
        out.includes('</script></head><body>'),
    ],
    [
      'in a head in front of a bare fragment',
      '<p>hi</p>',
      (out: string) =>
        out.startsWith('<head><style data-tovi-theme>') && out.endsWith('</head><p>hi</p>'),
    ],
    [
      'not into a header element',
      '<header>h</header>',
      (out: string) => out.startsWith('<head><style'),
    ],
  ])('places the tokens %s', (_n, page, ok) => {
    const out = injectThemeTokens(page, 'paper-ink');
    expect(ok(out)).toBe(true);
    expect(count(out, HEIGHT_SCRIPT)).toBe(1);
    expect(out.indexOf(HEIGHT_SCRIPT)).toBe(out.indexOf('</style>') + '</style>'.length);
  });

  it('re-injecting swaps the theme and keeps one style and one script', () => {
    const once = injectThemeTokens('<html><head></head><body>b</body></html>', 'paper-ink');
    const twice = injectThemeTokens(once, 'carbon');
    expect(count(twice, 'data-tovi-theme')).toBe(1);
    expect(count(twice, HEIGHT_SCRIPT)).toBe(1);
    expect(twice).toContain('--panel:#141417');
    expect(twice).not.toContain('--ink:#09090b');
  });

  it('leaves replacement patterns in the page alone', () => {
    const page = '<head></head><body>$& $1 $$</body>';
    const once = injectThemeTokens(page, 'carbon');
    expect(injectThemeTokens(once, 'horizon')).toContain('<body>$& $1 $$</body>');
  });
});

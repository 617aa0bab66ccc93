import { readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { DEFAULT_THEME_ID, THEMES, THEME_TOKENS, normalizeThemeId } from './themes';

const root = path.resolve(import.meta.dirname, '../..');
const css = readFileSync(path.join(root, 'src/styles/themes.css'), 'utf8');

/** Declarations of every `:root[data-theme='x']` rule, keyed by theme id. */
function cssThemes(text: string): Map<string, Map<string, string>> {
  const out = new Map<string, Map<string, string>>();
  const rule = /([^{}]+)\{([^}]*)\}/g;
  for (const m of text.replace(/\/\*[\s\S]*?\*\//g, '').matchAll(rule)) {
    const decls = new Map<string, string>();
    for (const d of (m[2] as string).split(';')) {
      const i = d.indexOf(':');
      // Quote style is not meaning: the formatter writes single quotes, the data double.
      if (i > 0)
        decls.set(
          d.slice(0, i).trim(),
          d
            .slice(i + 1)
            .trim()
            .replace(/'/g, '"'),
        );
    }
    for (const sel of (m[1] as string).split(',')) {
      const id =
        /data-theme=['"]([^'"]+)['"]/.exec(sel)?.[1] ?? (sel.trim() === ':root' ? '' : null);
      if (id !== null) out.set(id, decls);
    }
  }
  return out;
}

describe('theme tokens', () => {
  const parsed = cssThemes(css);

  it('the stylesheet defines exactly the catalogue themes, each with the same tokens and values', () => {
    expect([...parsed.keys()].filter(Boolean).sort()).toEqual(THEMES.map((t) => t.id).sort());
    for (const theme of THEMES) {
      const decls = parsed.get(theme.id)!;
      const tokens = [...decls.entries()].filter(([k]) => k.startsWith('--'));
      expect(Object.fromEntries(tokens), theme.id).toEqual(THEME_TOKENS[theme.id]);
      expect(decls.get('color-scheme'), theme.id).toBe(theme.mode);
    }
  });

  it('a page without a theme attribute gets the default theme', () => {
    expect(parsed.get('')).toBe(parsed.get(DEFAULT_THEME_ID));
  });

  it('holds fifteen tokens per theme in emission order, with the dark palette for carbon', () => {
    for (const id of Object.keys(THEME_TOKENS)) {
      expect(Object.keys(THEME_TOKENS[id]!)).toEqual([
        '--ink', '--ink-dim', '--ink-mute', '--panel', '--panel-2', '--panel-3', '--line',
        '--red', '--red-bright', '--red-deep', '--ok', '--warn', '--alert', '--sans', '--mono',
      ]); // prettier-ignore
    }
    expect(THEME_TOKENS.carbon?.['--panel']).toBe('#141417');
    expect(THEME_TOKENS.horizon?.['--red']).toBe('#0070f2');
    expect(THEME_TOKENS['paper-ink']?.['--sans']).toBe(
      '-apple-system, BlinkMacSystemFont, "Inter", "Segoe UI", Roboto, "Helvetica Neue", sans-serif',
    );
  });

  it('the first-paint script in index.html knows the same theme ids', () => {
    const html = readFileSync(path.join(root, 'index.html'), 'utf8');
    const list = /var known = \[([^\]]*)\]/.exec(html)?.[1] ?? '';
    const ids = list
      .split(',')
      .map((s) => s.trim().replace(/'/g, ''))
      .filter(Boolean);
    expect(ids).toEqual(THEMES.map((t) => t.id));
  });

  it.each([
    ['carbon', 'carbon'],
    ['no-such-theme', DEFAULT_THEME_ID],
    [undefined, DEFAULT_THEME_ID],
    ['', DEFAULT_THEME_ID],
  ])('normalizeThemeId(%s) is %s', (id, want) => {
    expect(normalizeThemeId(id)).toBe(want);
  });
});

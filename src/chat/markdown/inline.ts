/**
 * The inline layer: code, link, bold, italic (asterisk), italic (underscore).
 * Every rule keeps its own cached next match and its own forward-only seekers, so
 * one scan over a run of text stays linear even on hostile input (thousands of
 * unmatched `**`, `[` or backticks).
 */

export type InlineNode =
  | { kind: 'text'; text: string }
  | { kind: 'code'; text: string }
  | { kind: 'link'; href: string; children: InlineNode[] }
  | { kind: 'bold'; children: InlineNode[] }
  | { kind: 'italic'; children: InlineNode[] };

const SAFE_SCHEMES = new Set(['http:', 'https:', 'mailto:']);

/** Absolute http, https or mailto URLs only; relative, malformed and other schemes are unsafe. */
export function isSafeLinkTarget(target: string): boolean {
  if (!/^[a-zA-Z][a-zA-Z0-9+.-]*:/.test(target)) return false;
  try {
    return SAFE_SCHEMES.has(new URL(target).protocol);
  } catch {
    return false;
  }
}

function isWordCode(c: number): boolean {
  return (
    (c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122) || c === 95 // _
  );
}

function isSpaceCode(c: number): boolean {
  // What a regular expression's \s treats as white space, within the BMP.
  return (
    c === 32 ||
    (c >= 9 && c <= 13) ||
    c === 0xa0 ||
    c === 0x1680 ||
    (c >= 0x2000 && c <= 0x200a) ||
    c === 0x2028 ||
    c === 0x2029 ||
    c === 0x202f ||
    c === 0x205f ||
    c === 0x3000 ||
    c === 0xfeff
  );
}

/**
 * The next position ≥ x where `test` holds, or -1. Queries must not go backwards
 * for the cache to pay off; each rule owns its seekers, so they never do.
 */
class Seeker {
  private from = Number.POSITIVE_INFINITY;
  private at = -1;
  constructor(
    private readonly s: string,
    private readonly scan: (s: string, x: number) => number,
  ) {}
  next(x: number): number {
    if (x >= this.from && (this.at === -1 || x <= this.at)) return this.at;
    this.from = x;
    this.at = this.scan(this.s, x);
    return this.at;
  }
}

const indexSeeker = (s: string, needle: string) => new Seeker(s, (t, x) => t.indexOf(needle, x));

function stopSeeker(s: string): Seeker {
  return new Seeker(s, (t, x) => {
    for (let i = x; i < t.length; i++) {
      const c = t.charCodeAt(i);
      if (c === 41 /* ) */ || isSpaceCode(c)) return i;
    }
    return -1;
  });
}

interface Match {
  start: number;
  end: number;
  /** Inner text bounds. */
  innerStart: number;
  innerEnd: number;
  href?: string;
}

type Finder = (from: number) => Match | null;

function codeFinder(s: string): Finder {
  const tick = indexSeeker(s, '`');
  const lf = indexSeeker(s, '\n');
  return (from) => {
    let i = tick.next(from);
    while (i !== -1) {
      const j = tick.next(i + 1);
      if (j === -1) return null;
      const nl = lf.next(i + 1);
      if (j > i + 1 && (nl === -1 || nl > j))
        return { start: i, end: j + 1, innerStart: i + 1, innerEnd: j };
      i = j;
    }
    return null;
  };
}

function linkFinder(s: string): Finder {
  const open = indexSeeker(s, '[');
  const close = indexSeeker(s, ']');
  const stop = stopSeeker(s);
  return (from) => {
    let i = open.next(from);
    while (i !== -1) {
      const k = close.next(i + 1);
      if (k === -1) return null;
      if (k > i + 1 && s.charCodeAt(k + 1) === 40 /* ( */) {
        const e = stop.next(k + 2);
        if (e > k + 2 && s.charCodeAt(e) === 41) {
          return { start: i, end: e + 1, innerStart: i + 1, innerEnd: k, href: s.slice(k + 2, e) };
        }
      }
      // Every "[" before k shares this "]" and fails the same way.
      i = open.next(k + 1);
    }
    return null;
  };
}

function boldFinder(s: string): Finder {
  const dbl = indexSeeker(s, '**');
  const closeDbl = indexSeeker(s, '**');
  return (from) => {
    const i = dbl.next(from);
    if (i === -1) return null;
    const c = closeDbl.next(i + 3);
    if (c === -1) return null;
    return { start: i, end: c + 2, innerStart: i + 2, innerEnd: c };
  };
}

function italicFinder(s: string, mark: string): Finder {
  const m = indexSeeker(s, mark);
  const lf = indexSeeker(s, '\n');
  return (from) => {
    let i = m.next(from);
    while (i !== -1) {
      if (i > 0 && isWordCode(s.charCodeAt(i - 1))) {
        i = m.next(i + 1);
        continue;
      }
      const j = m.next(i + 1);
      if (j === -1) return null;
      const nl = lf.next(i + 1);
      const after = j + 1 < s.length ? s.charCodeAt(j + 1) : -1;
      if (j > i + 1 && (nl === -1 || nl > j) && (after === -1 || !isWordCode(after))) {
        return { start: i, end: j + 1, innerStart: i + 1, innerEnd: j };
      }
      i = j;
    }
    return null;
  };
}

const MARKERS = /[`[*_]/;

// Rule order decides ties: the earlier rule wins on equal starts.
const CODE = 0;
const LINK = 1;
const BOLD = 2;

export function parseInline(text: string): InlineNode[] {
  const out: InlineNode[] = [];
  if (text === '') return out;
  // Most runs hold no marker at all: no scanners needed.
  if (!MARKERS.test(text)) {
    out.push({ kind: 'text', text });
    return out;
  }
  const finders: Finder[] = [
    codeFinder(text),
    linkFinder(text),
    boldFinder(text),
    italicFinder(text, '*'),
    italicFinder(text, '_'),
  ];
  // undefined: not searched yet; null: no match at or after the last search.
  const cached: (Match | null | undefined)[] = [
    undefined,
    undefined,
    undefined,
    undefined,
    undefined,
  ];
  let pos = 0;
  for (;;) {
    let best: Match | null = null;
    let bestRule = -1;
    for (let r = 0; r < finders.length; r++) {
      let m = cached[r];
      if (m === undefined || (m !== null && m.start < pos)) {
        m = finders[r]!(pos);
        cached[r] = m;
      }
      if (m && (best === null || m.start < best.start)) {
        best = m;
        bestRule = r;
      }
    }
    if (!best) break;
    if (best.start > pos) out.push({ kind: 'text', text: text.slice(pos, best.start) });
    const inner = text.slice(best.innerStart, best.innerEnd);
    if (bestRule === CODE) out.push({ kind: 'code', text: inner });
    else if (bestRule === LINK) {
      if (best.href !== undefined && isSafeLinkTarget(best.href)) {
        out.push({ kind: 'link', href: best.href, children: parseInline(inner) });
      } else {
        out.push({ kind: 'text', text: text.slice(best.start, best.end) });
      }
    } else if (bestRule === BOLD) out.push({ kind: 'bold', children: parseInline(inner) });
    else out.push({ kind: 'italic', children: parseInline(inner) });
    pos = best.end;
  }
  if (pos < text.length) out.push({ kind: 'text', text: text.slice(pos) });
  return mergeText(out);
}

function mergeText(nodes: InlineNode[]): InlineNode[] {
  const merged: InlineNode[] = [];
  for (const n of nodes) {
    const last = merged[merged.length - 1];
    if (n.kind === 'text' && last && last.kind === 'text') {
      merged[merged.length - 1] = { kind: 'text', text: last.text + n.text };
    } else merged.push(n);
  }
  return merged;
}

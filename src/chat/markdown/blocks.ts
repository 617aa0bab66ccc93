import { parseReportTitleFromInfo } from '../report/parse';

export type MdBlock =
  | { kind: 'heading'; level: 1 | 2 | 3; text: string }
  | { kind: 'hr' }
  | { kind: 'quote'; text: string }
  | { kind: 'ul'; items: string[] }
  | { kind: 'ol'; items: string[] }
  | { kind: 'paragraph'; text: string }
  | { kind: 'code'; text: string }
  | { kind: 'report'; title: string | null; streaming: boolean };

/**
 * A parse plus where it may resume: `resumeAt` is the start of the last line at
 * which no fence and no prose block was open, and `resumeCount` the number of
 * blocks finished before it. Everything before that offset is final for any text
 * that extends this one, so a streaming reply re-parses only its tail and keeps
 * the settled blocks (and their identity) as they were.
 */
export interface MdParse {
  text: string;
  blocks: readonly MdBlock[];
  resumeAt: number;
  resumeCount: number;
}

const BLANK = /^\s*$/;
const HEADING = /^(#{1,3})\s+([\s\S]+)$/;
const RULE = /^(?:-{3,}|\*{3,}|_{3,})\s*$/;
const QUOTE = /^> ?([\s\S]+)$/;
const BULLET = /^[-*+]\s+([\s\S]+)$/;
const ORDERED = /^\d+\.\s+([\s\S]+)$/;
const REPORT_OPENER = /^```html-report(?:\s|$)/;

type Running =
  | { kind: 'quote'; lines: string[] }
  | { kind: 'ul'; items: string[] }
  | { kind: 'ol'; items: string[] }
  | { kind: 'paragraph'; lines: string[] }
  | null;

type Fence = { kind: 'code'; lines: string[] } | { kind: 'report'; title: string | null } | null;

function finish(run: Running, out: MdBlock[]): void {
  if (!run) return;
  switch (run.kind) {
    case 'quote':
      out.push({ kind: 'quote', text: run.lines.join('\n') });
      return;
    case 'paragraph':
      out.push({ kind: 'paragraph', text: run.lines.join('\n') });
      return;
    case 'ul':
    case 'ol':
      out.push({ kind: run.kind, items: run.items });
      return;
    default: {
      const never: never = run;
      return never;
    }
  }
}

function parseFrom(
  text: string,
  start: number,
  out: MdBlock[],
): { resumeAt: number; resumeCount: number } {
  let resumeAt = start;
  let resumeCount = out.length;
  let fence: Fence = null;
  let run: Running = null;
  let pos = start;
  for (;;) {
    const nl = text.indexOf('\n', pos);
    const line = nl === -1 ? text.slice(pos) : text.slice(pos, nl);
    if (fence === null && run === null && pos > start) {
      resumeAt = pos;
      resumeCount = out.length;
    }
    if (fence) {
      if (line.startsWith('```')) {
        if (fence.kind === 'code') out.push({ kind: 'code', text: fence.lines.join('\n') });
        else out.push({ kind: 'report', title: fence.title, streaming: false });
        fence = null;
      } else if (fence.kind === 'code') fence.lines.push(line);
    } else if (line.startsWith('```')) {
      finish(run, out);
      run = null;
      fence = REPORT_OPENER.test(line)
        ? { kind: 'report', title: parseReportTitleFromInfo(line.slice(3).trim()) }
        : { kind: 'code', lines: [] };
    } else {
      run = proseLine(line, run, out);
    }
    if (nl === -1) break;
    pos = nl + 1;
  }
  if (fence) {
    if (fence.kind === 'code') out.push({ kind: 'code', text: fence.lines.join('\n') });
    else out.push({ kind: 'report', title: fence.title, streaming: true });
  }
  finish(run, out);
  return { resumeAt, resumeCount };
}

function proseLine(line: string, run: Running, out: MdBlock[]): Running {
  if (BLANK.test(line)) {
    finish(run, out);
    return null;
  }
  let m = HEADING.exec(line);
  if (m) {
    finish(run, out);
    out.push({ kind: 'heading', level: m[1]!.length as 1 | 2 | 3, text: m[2]! });
    return null;
  }
  if (RULE.test(line)) {
    finish(run, out);
    out.push({ kind: 'hr' });
    return null;
  }
  if ((m = QUOTE.exec(line))) {
    if (run?.kind === 'quote') {
      run.lines.push(m[1]!);
      return run;
    }
    finish(run, out);
    return { kind: 'quote', lines: [m[1]!] };
  }
  if ((m = BULLET.exec(line))) {
    if (run?.kind === 'ul') {
      run.items.push(m[1]!);
      return run;
    }
    finish(run, out);
    return { kind: 'ul', items: [m[1]!] };
  }
  if ((m = ORDERED.exec(line))) {
    if (run?.kind === 'ol') {
      run.items.push(m[1]!);
      return run;
    }
    finish(run, out);
    return { kind: 'ol', items: [m[1]!] };
  }
  if (run?.kind === 'paragraph') {
    run.lines.push(line);
    return run;
  }
  finish(run, out);
  return { kind: 'paragraph', lines: [line] };
}

/** Parses `text`, reusing `prev` when `text` extends the text it was made from. */
export function parseMarkdown(text: string, prev?: MdParse | null): MdParse {
  if (prev && prev.text === text) return prev;
  const blocks: MdBlock[] = [];
  let start = 0;
  // Equality of a slice compares memory at once; startsWith walks character by character.
  if (prev && text.length > prev.text.length && text.slice(0, prev.text.length) === prev.text) {
    for (let i = 0; i < prev.resumeCount; i++) blocks.push(prev.blocks[i]!);
    start = prev.resumeAt;
  }
  const { resumeAt, resumeCount } = parseFrom(text, start, blocks);
  return { text, blocks, resumeAt, resumeCount };
}

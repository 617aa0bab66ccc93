import type { ReactNode } from 'react';

/** A run of non-blank characters longer than this gets break points of its own. */
export const LONG_RUN = 64;
/** Characters between two break points inside a long run. */
export const RUN_STEP = 16;

const LONG = new RegExp(`\\S{${LONG_RUN + 1},}`, 'g');

/**
 * Text with a <wbr> every few characters inside very long unbroken runs (hashes,
 * Base64, a pasted token, 64 KiB of one letter). The browser then wraps them as
 * ordinary text; CSS breaking inside such a run instead ("overflow-wrap",
 * "word-break") costs seconds of layout per run. A <wbr> adds no character, so
 * copied text stays the same. Text without such a run is returned as it is.
 */
export function breakLongRuns(text: string): ReactNode {
  LONG.lastIndex = 0;
  if (!LONG.test(text)) return text;
  LONG.lastIndex = 0;
  const out: ReactNode[] = [];
  let at = 0;
  let key = 0;
  for (let m = LONG.exec(text); m !== null; m = LONG.exec(text)) {
    const end = m.index + m[0].length;
    let i = m.index + RUN_STEP;
    out.push(text.slice(at, i));
    for (; i < end; i += RUN_STEP) {
      out.push(<wbr key={key++} />, text.slice(i, Math.min(i + RUN_STEP, end)));
    }
    at = end;
  }
  if (at < text.length) out.push(text.slice(at));
  return out;
}

import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import type { ExternalStore } from '../../kit';
import { CLOSED_SCAN, scanMention, type MentionScan } from './mentions';

const same = (a: MentionScan, b: MentionScan) =>
  a.open === b.open && a.query === b.query && a.startIndex === b.startIndex;

/**
 * The mention being typed at the caret. Reads text and caret from the element each
 * time (never a stale copy): after each write of the draft, which the element already
 * shows, and after each move of the caret.
 */
export function useMentionTrigger(
  ref: RefObject<HTMLTextAreaElement | null>,
  draft: ExternalStore<string>,
): MentionScan {
  const [scan, setScan] = useState<MentionScan>(CLOSED_SCAN);
  // Compared here, not in an updater: an unchanged scan (most keys, every caret move
  // outside a mention) then schedules no render of the composer at all.
  const current = useRef(scan);
  const recompute = useCallback(() => {
    const el = ref.current;
    const next = el ? scanMention(el.value, el.selectionStart ?? el.value.length) : CLOSED_SCAN;
    if (same(current.current, next)) return;
    current.current = next;
    setScan(next);
  }, [ref]);
  const latest = useRef(recompute);
  latest.current = recompute;

  useLayoutEffect(() => {
    recompute();
    return draft.subscribe(recompute);
  }, [draft, recompute]);

  useEffect(() => {
    const el = ref.current;
    const run = () => latest.current();
    document.addEventListener('selectionchange', run);
    el?.addEventListener('selectstart', run);
    el?.addEventListener('keyup', run);
    return () => {
      document.removeEventListener('selectionchange', run);
      el?.removeEventListener('selectstart', run);
      el?.removeEventListener('keyup', run);
    };
  }, [ref]);
  return scan;
}

import {
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type ReactNode,
  type RefObject,
} from 'react';
import type { ChatTurn } from '../../api';

export const TRANSCRIPT_INITIAL_TURNS = 40;
export const TRANSCRIPT_STEP = 40;

export interface TranscriptListProps {
  turns: readonly ChatTurn[];
  renderTurn: (turn: ChatTurn, index: number) => ReactNode;
  /** The scrolling container; its position is held when earlier turns are mounted above. */
  scrollRef?: RefObject<HTMLElement | null>;
  initialCount?: number;
  step?: number;
}

/**
 * Mounts only the newest turns of a long chat and more as the user scrolls up, so a
 * chat of thousands of turns opens fast. The newest turns are always mounted, so
 * find-in-page reaches them and following the bottom works as before; off-screen
 * turns skip layout and paint through `content-visibility`.
 */
export function TranscriptList({
  turns,
  renderTurn,
  scrollRef,
  initialCount = TRANSCRIPT_INITIAL_TURNS,
  step = TRANSCRIPT_STEP,
}: TranscriptListProps) {
  const [start, setStart] = useState(() => Math.max(0, turns.length - initialCount));
  // Shrinking chats (compaction, deletion) never leave the window past their end.
  const first = Math.min(start, Math.max(0, turns.length - initialCount));
  const sentinel = useRef<HTMLDivElement>(null);
  const anchor = useRef<{ height: number; top: number } | null>(null);

  const showEarlier = () => {
    if (first === 0) return;
    const el = scrollRef?.current;
    anchor.current = el ? { height: el.scrollHeight, top: el.scrollTop } : null;
    setStart(Math.max(0, first - step));
  };

  // Keep what the user was looking at in place once the earlier turns are in.
  useLayoutEffect(() => {
    const el = scrollRef?.current;
    const a = anchor.current;
    anchor.current = null;
    if (el && a) el.scrollTop = a.top + (el.scrollHeight - a.height);
  }, [first, scrollRef]);

  // Earlier turns load by themselves only once the user scrolls up, so opening a
  // chat (scrolled to the top until the view follows the bottom) never cascades.
  const [armed, setArmed] = useState(false);
  useEffect(() => {
    if (armed) return;
    const target: HTMLElement | Window = scrollRef?.current ?? window;
    const top = () => (target instanceof Window ? target.scrollY : target.scrollTop);
    let last = top();
    const onScroll = () => {
      const now = top();
      if (now < last) setArmed(true);
      last = now;
    };
    target.addEventListener('scroll', onScroll, { passive: true });
    return () => target.removeEventListener('scroll', onScroll);
  }, [armed, scrollRef]);

  const more = useRef(showEarlier);
  more.current = showEarlier;
  useEffect(() => {
    const node = sentinel.current;
    if (!armed || !node || typeof IntersectionObserver === 'undefined' || first === 0) return;
    const io = new IntersectionObserver(
      (entries) => {
        if (entries.some((e) => e.isIntersecting)) more.current();
      },
      { root: scrollRef?.current ?? null, rootMargin: '400px 0px 0px 0px' },
    );
    io.observe(node);
    return () => io.disconnect();
  }, [armed, first, scrollRef]);

  const shown = turns.slice(first);
  // The button lives beside the list, not in it: a list may own only its items.
  // `role="list"` is explicit because WebKit drops list semantics once the bullets are removed;
  // the list is focusable so the keyboard scrolls the transcript.
  return (
    <>
      {first > 0 && (
        <div ref={sentinel} className="transcript__earlier">
          <button type="button" className="btn btn--ghost" onClick={showEarlier}>
            Show earlier messages ({first})
          </button>
        </div>
      )}
      <ul className="transcript" role="list" aria-label="Chat transcript" tabIndex={0}>
        {shown.map((t, i) => (
          <li key={t.id} className="transcript__item">
            {renderTurn(t, first + i)}
          </li>
        ))}
      </ul>
    </>
  );
}

import {
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type ReactNode,
  type RefObject,
} from 'react';
import { flushSync } from 'react-dom';
import type { ChatTurn } from '../../api';
import { whenIdle } from '../../kit/lazyPart';

export const TRANSCRIPT_INITIAL_TURNS = 40;
export const TRANSCRIPT_STEP = 40;
/** Turns a long chat opens with, and added at a time until the first window is whole. */
export const TRANSCRIPT_FIRST_TURNS = 8;
/**
 * Turns per group, by their place in the chat. The browser skips drawing a group out of view
 * as a whole, so its visibility checks and the list's own layout go over a few groups rather
 * than every mounted turn, on every frame a reply streams or a key is typed.
 */
export const TRANSCRIPT_GROUP = 4;
/** What the first frame shows beyond the view's height, so a first scroll up finds turns. */
const FIRST_FRAME_MARGIN_PX = 200;

export interface TranscriptListProps {
  turns: readonly ChatTurn[];
  renderTurn: (turn: ChatTurn, index: number) => ReactNode;
  /** The scrolling container; its position is held when turns are mounted or dropped. */
  scrollRef?: RefObject<HTMLElement | null>;
  initialCount?: number;
  /** Turns mounted at first; see `TRANSCRIPT_FIRST_TURNS`. */
  firstCount?: number;
  step?: number;
  /** The most turns mounted at once; two steps beyond the first window by default. */
  maxCount?: number;
}

/** The mounted turns `[start, end)`; `end` null while the window holds the newest turn. */
interface Span {
  start: number;
  end: number | null;
}

/** A mounted turn and where it stood in the scrolling container. */
interface Anchor {
  id: string;
  top: number;
}

const topIn = (el: Element, box: Element) =>
  el.getBoundingClientRect().top - box.getBoundingClientRect().top;

/** The mounted turns' elements, in order. */
const itemsOf = (list: HTMLElement | null): HTMLElement[] =>
  list ? Array.from(list.querySelectorAll<HTMLElement>(':scope > li > [data-turn]')) : [];

/**
 * Mounts a window of a long chat's turns: the newest ones first, earlier ones as the
 * user scrolls up and later ones again as they scroll back down, never more than
 * `maxCount` at once, so reading through thousands of turns keeps the page small.
 * Each move of the window keeps the turn in view exactly where it was. A new turn
 * (a send) brings the window back to the newest turns.
 *
 * Opening a chat mounts only the newest `firstCount` turns, and more before the first
 * paint until they fill the view; the rest of the first window (`initialCount`) is
 * mounted while the page is idle, above the view, so the composer takes keys sooner.
 * Where nothing is laid out (no scroller, a hidden page) the whole window mounts at once.
 */
export function TranscriptList({
  turns,
  renderTurn,
  scrollRef,
  initialCount = TRANSCRIPT_INITIAL_TURNS,
  firstCount = TRANSCRIPT_FIRST_TURNS,
  step = TRANSCRIPT_STEP,
  maxCount = initialCount + 2 * step,
}: TranscriptListProps) {
  const len = turns.length;
  // The newest turns always mounted: `firstCount` at first, growing to `initialCount`.
  const [floor, setFloor] = useState(() => Math.min(firstCount, initialCount));
  const [span, setSpan] = useState<Span>(() => ({ start: Math.max(0, len - floor), end: null }));
  // Shrinking chats (compaction, deletion) never leave the window past their end.
  const end = span.end === null ? len : Math.min(span.end, len);
  const first = Math.min(span.start, Math.max(0, len - floor), end);
  const detached = end < len;

  const listRef = useRef<HTMLUListElement>(null);
  const earlierRef = useRef<HTMLDivElement>(null);
  const laterRef = useRef<HTMLDivElement>(null);
  const anchor = useRef<Anchor | null>(null);

  /** The first turn in view, to hold in place while the window moves. */
  const takeAnchor = () => {
    const box = scrollRef?.current;
    const list = listRef.current;
    anchor.current = null;
    if (!box || !list) return;
    for (const item of itemsOf(list)) {
      if (topIn(item, box) + item.getBoundingClientRect().height > 0) {
        anchor.current = { id: item.dataset.turn ?? '', top: topIn(item, box) };
        return;
      }
    }
  };

  const move = (next: Span) => {
    takeAnchor();
    setSpan(next);
    // Once the reader moves the window, the first one has served its turn.
    setFloor(initialCount);
  };
  const showEarlier = () => {
    if (first === 0) return;
    const start = Math.max(0, first - step);
    move({
      start,
      end: end - start > maxCount ? start + maxCount : span.end === null ? null : end,
    });
  };
  const showLater = () => {
    if (!detached) return;
    const to = Math.min(len, end + step);
    move({ start: to - first > maxCount ? to - maxCount : first, end: to >= len ? null : to });
  };

  useLayoutEffect(() => {
    const box = scrollRef?.current;
    const a = anchor.current;
    anchor.current = null;
    if (!box || !a) return;
    const item = itemsOf(listRef.current).find((el) => el.dataset.turn === a.id);
    if (item) box.scrollTop += topIn(item, box) - a.top;
  }, [first, end, scrollRef]);

  // The first window, a few turns at a time: before the first paint while the turns do not
  // yet fill the view, then one step per idle moment, each keeping the view in place.
  const growing = floor < initialCount && len > floor && span.end === null;
  useLayoutEffect(() => {
    if (!growing) return;
    const widen = (to: number) => {
      const n = Math.min(initialCount, to);
      setFloor(n);
      // Turns mounted now stay mounted as later ones arrive, as the first window's do.
      setSpan((s) =>
        s.end === null ? { start: Math.min(s.start, Math.max(0, len - n)), end: null } : s,
      );
    };
    const list = listRef.current;
    if (!list || list.getClientRects().length === 0) {
      widen(initialCount);
      return;
    }
    let live = true;
    let cancelIdle = () => {};
    const grow = (by: number) => {
      if (!live) return;
      takeAnchor();
      flushSync(() => widen(floor + by));
    };
    // After the commit's effects: the scroller's ref is set and the chat view has placed
    // its scroll position.
    queueMicrotask(() => {
      if (!live) return;
      const box = scrollRef?.current;
      if (!box || box.clientHeight === 0) grow(initialCount);
      else if (list.offsetHeight < box.clientHeight + FIRST_FRAME_MARGIN_PX) grow(firstCount);
      else cancelIdle = whenIdle(() => grow(firstCount));
    });
    return () => {
      live = false;
      cancelIdle();
    };
    // takeAnchor reads refs only.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [growing, floor, len, initialCount, firstCount, scrollRef]);

  // A turn added while the window shows older ones (a send) brings back the newest turns.
  const lastLen = useRef(len);
  useLayoutEffect(() => {
    if (len > lastLen.current && span.end !== null)
      setSpan({ start: Math.max(0, len - initialCount), end: null });
    lastLen.current = len;
  }, [len, span.end, initialCount]);

  // The window moves by itself only once the user scrolls up, so opening a chat
  // (scrolled to the top until the view follows the bottom) never cascades.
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

  const moves = useRef({ showEarlier, showLater });
  moves.current = { showEarlier, showLater };
  useEffect(() => {
    if (!armed || typeof IntersectionObserver === 'undefined') return;
    const watch = (node: Element | null, margin: string, run: () => void) => {
      if (!node) return null;
      const io = new IntersectionObserver(
        (entries) => {
          if (entries.some((e) => e.isIntersecting)) run();
        },
        { root: scrollRef?.current ?? null, rootMargin: margin },
      );
      io.observe(node);
      return io;
    };
    const ios = [
      first > 0 &&
        watch(earlierRef.current, '400px 0px 0px 0px', () => moves.current.showEarlier()),
      detached && watch(laterRef.current, '0px 0px 400px 0px', () => moves.current.showLater()),
    ];
    return () => ios.forEach((io) => io && io.disconnect());
  }, [armed, first, end, detached, scrollRef]);

  // Only when the mounted turns change: a delta that rewrites a turn leaves them as they are.
  const firstId = turns[first]?.id;
  const lastId = turns[end - 1]?.id;
  // Marks the mounted groups once the browser has drawn them (two frames on), when each has
  // a remembered size; the styles then skip those out of view. The restyle it costs waits
  // for an idle moment, so it never delays the frame after a chat opens.
  useEffect(() => {
    const list = listRef.current;
    if (!list || typeof requestAnimationFrame !== 'function') return;
    let cancelIdle = () => {};
    let raf = requestAnimationFrame(() => {
      raf = requestAnimationFrame(() => {
        cancelIdle = whenIdle(() => {
          for (const li of Array.from(list.children) as HTMLElement[])
            if (li.dataset.laidOut === undefined) li.dataset.laidOut = '';
        });
      });
    });
    return () => {
      cancelAnimationFrame(raf);
      cancelIdle();
    };
  }, [first, end, firstId, lastId]);

  const groups: { key: number; from: number; to: number }[] = [];
  for (let g = Math.floor(first / TRANSCRIPT_GROUP); g * TRANSCRIPT_GROUP < end; g++)
    groups.push({
      key: g,
      from: Math.max(first, g * TRANSCRIPT_GROUP),
      to: Math.min(end, (g + 1) * TRANSCRIPT_GROUP),
    });
  // The buttons live beside the list, not in it: a list may own only its items.
  // `role="list"` is explicit because WebKit drops list semantics once the bullets are removed;
  // the list is focusable so the keyboard scrolls the transcript.
  return (
    <>
      {first > 0 && (
        <div ref={earlierRef} className="transcript__earlier">
          <button type="button" className="btn btn--ghost" onClick={showEarlier}>
            Show earlier messages ({first})
          </button>
        </div>
      )}
      <ul
        ref={listRef}
        className="transcript"
        role="list"
        aria-label="Chat transcript"
        tabIndex={0}
      >
        {groups.map(({ key, from, to }) => (
          <li key={key} className="transcript__group" role="none">
            {turns.slice(from, to).map((t, i) => (
              <div key={t.id} className="transcript__item" role="listitem" data-turn={t.id}>
                {renderTurn(t, from + i)}
              </div>
            ))}
          </li>
        ))}
      </ul>
      {detached && (
        <div ref={laterRef} className="transcript__later">
          <button type="button" className="btn btn--ghost" onClick={showLater}>
            Show later messages ({len - end})
          </button>
        </div>
      )}
    </>
  );
}

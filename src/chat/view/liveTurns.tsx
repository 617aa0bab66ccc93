import { memo, useCallback, useEffect, useLayoutEffect, useMemo, type RefObject } from 'react';
import type { ChatTurn } from '../../api';
import { constantStore, useStoreSelector, type ExternalStore } from '../../kit';
import { parseHtmlReportBlock, type HtmlReportBlock } from '../report';
import { TranscriptList, TurnView, type TurnViewProps } from '../transcript';

export type TurnsStore = ExternalStore<readonly ChatTurn[]>;

/** The view's turns as a store: the given one, or a store over a plain list. */
export function useTurnsStore(
  store: TurnsStore | undefined,
  turns: readonly ChatTurn[] | undefined,
) {
  const fallback = useMemo(() => constantStore(turns ?? NO_TURNS), [turns]);
  return store ?? fallback;
}

const NO_TURNS: readonly ChatTurn[] = [];

export const anyTurns = (turns: readonly ChatTurn[]): boolean => turns.length > 0;

export function lastAssistantText(turns: readonly ChatTurn[]): string {
  for (let i = turns.length - 1; i >= 0; i--)
    if (turns[i]!.role === 'assistant') return turns[i]!.content;
  return '';
}

let lastReport: { text: string; report: HtmlReportBlock | null } = { text: '', report: null };

/** The report block of the latest reply; parsed again only when that text changed. */
export function latestReport(turns: readonly ChatTurn[]): HtmlReportBlock | null {
  const text = lastAssistantText(turns);
  if (text !== lastReport.text) lastReport = { text, report: parseHtmlReportBlock(text) };
  return lastReport.report;
}

export const sameReport = (a: HtmlReportBlock | null, b: HtmlReportBlock | null): boolean =>
  a === b || (!!a && !!b && a.title === b.title && a.html === b.html);

const sameIds = (a: readonly ChatTurn[], b: readonly ChatTurn[]): boolean =>
  a.length === b.length && a.every((t, i) => t.id === b[i]!.id);
const allTurns = (turns: readonly ChatTurn[]) => turns;

// Turn lookup by id, one index per list of turns.
const indexes = new WeakMap<readonly ChatTurn[], Map<string, ChatTurn>>();
function turnById(turns: readonly ChatTurn[], id: string): ChatTurn | undefined {
  let index = indexes.get(turns);
  if (!index) {
    index = new Map(turns.map((t) => [t.id, t]));
    indexes.set(turns, index);
  }
  return index.get(id);
}

type TurnHandlers = Omit<TurnViewProps, 'turn' | 'isLast' | 'busy'>;

/** One turn on its own slice: a delta re-renders the turn it writes and no other. */
const LiveTurn = memo(function LiveTurn({
  store,
  id,
  index,
  ...rest
}: TurnHandlers & {
  store: TurnsStore;
  id: string;
  /** Where the turn stood when the list was drawn: looked at first, so a delta costs no search. */
  index: number;
  isLast: boolean;
  busy: boolean;
}) {
  const select = useCallback(
    (turns: readonly ChatTurn[]) => {
      const at = turns[index];
      return at?.id === id ? at : turnById(turns, id);
    },
    [id, index],
  );
  const turn = useStoreSelector(store, select);
  return turn ? <TurnView turn={turn} {...rest} /> : null;
});

export interface ChatTranscriptProps extends TurnHandlers {
  store: TurnsStore;
  busy: boolean;
  scrollRef: RefObject<HTMLDivElement | null>;
}

/** The transcript, redrawn only when turns are added, removed or reordered. */
export const ChatTranscript = memo(function ChatTranscript({
  store,
  busy,
  scrollRef,
  ...handlers
}: ChatTranscriptProps) {
  // Kept while the ids stay the same, so the list itself sees no change from a delta.
  const turns = useStoreSelector(store, allTurns, sameIds);
  return (
    <TranscriptList
      turns={turns}
      scrollRef={scrollRef}
      renderTurn={(t, i) => (
        <LiveTurn
          store={store}
          id={t.id}
          index={i}
          isLast={i === turns.length - 1}
          busy={busy}
          {...handlers}
        />
      )}
    />
  );
});

/**
 * Keeps the transcript at its bottom while `follow` is set. Growth is seen by a
 * resize observer on the content, after the browser's own layout, so a streaming
 * reply never forces an extra layout; a new list of turns follows at once.
 */
export function useFollowBottom(
  store: TurnsStore,
  scrollRef: RefObject<HTMLElement | null>,
  contentRef: RefObject<HTMLElement | null>,
  follow: RefObject<boolean>,
) {
  useLayoutEffect(() => {
    const el = scrollRef.current;
    if (el && follow.current) el.scrollTop = el.scrollHeight;
  }, [store, scrollRef, follow]);
  useEffect(() => {
    const el = scrollRef.current;
    const content = contentRef.current;
    if (!el || !content) return;
    const toBottom = () => {
      if (follow.current) el.scrollTop = el.scrollHeight;
    };
    if (typeof ResizeObserver === 'function') {
      const ro = new ResizeObserver(toBottom);
      ro.observe(content);
      return () => ro.disconnect();
    }
    let raf = 0;
    const unsubscribe = store.subscribe(() => {
      if (raf === 0)
        raf = requestAnimationFrame(() => {
          raf = 0;
          toBottom();
        });
    });
    return () => {
      unsubscribe();
      cancelAnimationFrame(raf);
    };
  }, [store, scrollRef, contentRef, follow]);
}

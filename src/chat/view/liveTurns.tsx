import { memo, useEffect, useLayoutEffect, useMemo, useReducer, type RefObject } from 'react';
import { flushSync } from 'react-dom';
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

/** The same turns in the same order; a turn kept as it was costs one comparison, not a read. */
function sameIds(a: readonly ChatTurn[], b: readonly ChatTurn[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i] && a[i]!.id !== b[i]!.id) return false;
  return true;
}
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

/**
 * The mounted turns' slices of the turns, fed from one subscription: a delta costs a
 * lookup per mounted turn and wakes only the turn it wrote, where a subscription per
 * turn would run the framework's own check for each of them.
 */
export class TurnSlices {
  private readonly slices = new Set<TurnSlice>();
  private unsubscribe: (() => void) | null = null;

  constructor(readonly store: TurnsStore) {}

  /** The turn `id`, looked for first at `index`, where it stood when the list was drawn. */
  slice(id: string, index: number): TurnSlice {
    return new TurnSlice(this, id, index);
  }

  attach(slice: TurnSlice): void {
    this.slices.add(slice);
    this.unsubscribe ??= this.store.subscribe(this.changed);
  }

  detach(slice: TurnSlice): void {
    this.slices.delete(slice);
    if (this.slices.size === 0 && this.unsubscribe) {
      this.unsubscribe();
      this.unsubscribe = null;
    }
  }

  private readonly changed = (): void => {
    for (const slice of [...this.slices]) slice.changed();
  };
}

export class TurnSlice implements ExternalStore<ChatTurn | undefined> {
  private turns: readonly ChatTurn[] | null = null;
  private turn: ChatTurn | undefined = undefined;
  private readonly listeners = new Set<() => void>();

  constructor(
    private readonly owner: TurnSlices,
    private readonly id: string,
    private readonly index: number,
  ) {}

  getSnapshot = (): ChatTurn | undefined => {
    const turns = this.owner.store.getSnapshot();
    if (turns !== this.turns) {
      this.turns = turns;
      const at = turns[this.index];
      this.turn = at?.id === this.id ? at : turnById(turns, this.id);
    }
    return this.turn;
  };

  subscribe = (listener: () => void): (() => void) => {
    // Changes are told against the turn as last read (by the render that subscribes):
    // one made in between is told at once. Never read, this read is the first.
    const unread = this.turns === null;
    const read = this.turn;
    this.listeners.add(listener);
    this.owner.attach(this);
    if (this.getSnapshot() !== read && !unread) listener();
    return () => {
      this.listeners.delete(listener);
      if (this.listeners.size === 0) this.owner.detach(this);
    };
  };

  changed(): void {
    const before = this.turn;
    if (this.getSnapshot() !== before) for (const l of [...this.listeners]) l();
  }
}

// Turns woken in one task, redrawn together in one synchronous render once the task's
// own code has run, so never inside a render or commit.
const waiting = new Set<() => void>();

function redrawSoon(redraw: () => void): void {
  if (waiting.size === 0) queueMicrotask(redrawWaiting);
  waiting.add(redraw);
}

function redrawWaiting(): void {
  const batch = [...waiting];
  waiting.clear();
  flushSync(() => batch.forEach((redraw) => redraw()));
}

const bump = (n: number) => n + 1;

/**
 * The slice's turn, redrawn whenever it changes. The framework's own store hook leaves
 * work for after every commit that draws a change (a scheduler task per delta); this
 * draws the change in one synchronous render and leaves nothing behind.
 */
function useTurnSlice(slice: TurnSlice): ChatTurn | undefined {
  const [, redraw] = useReducer(bump, 0);
  useLayoutEffect(() => slice.subscribe(() => redrawSoon(redraw)), [slice]);
  return slice.getSnapshot();
}

/** One turn on its own slice: a delta re-renders the turn it writes and no other. */
const LiveTurn = memo(function LiveTurn({
  slices,
  id,
  index,
  ...rest
}: TurnHandlers & {
  slices: TurnSlices;
  id: string;
  /** Where the turn stood when the list was drawn: looked at first, so a delta costs no search. */
  index: number;
  isLast: boolean;
  busy: boolean;
}) {
  const slice = useMemo(() => slices.slice(id, index), [slices, id, index]);
  const turn = useTurnSlice(slice);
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
  const slices = useMemo(() => new TurnSlices(store), [store]);
  return (
    <TranscriptList
      turns={turns}
      scrollRef={scrollRef}
      renderTurn={(t, i) => (
        <LiveTurn
          slices={slices}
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

import type { Agent, ConnectorSummary, Skill } from '../../api';

/** The id of the suggestion list, named by the text area's `aria-controls`. */
export const MENTION_LIST_ID = 'mention-list';

export interface MentionScan {
  open: boolean;
  query: string;
  startIndex: number;
}

export const CLOSED_SCAN: MentionScan = { open: false, query: '', startIndex: -1 };
export const MAX_ROWS = 20;
export const POPUP_GAP = 10;
export const VIEWPORT_MARGIN = 8;

export type MentionKind = 'skill' | 'agent' | 'connector';

export interface MentionItem {
  kind: MentionKind;
  id: string;
  title: string;
  description: string;
  icon: string;
  tag: string;
}

const isSpace = (ch: string) => /\s/.test(ch);

/** Is a mention being typed at the caret? Walks back only over the current word. */
export function scanMention(text: string, caret: number): MentionScan {
  if (caret <= 0) return CLOSED_SCAN;
  for (let i = Math.min(caret, text.length) - 1; i >= 0; i--) {
    const ch = text[i]!;
    if (isSpace(ch)) return CLOSED_SCAN;
    if (ch === '@') {
      if (i === 0 || isSpace(text[i - 1]!))
        return { open: true, query: text.slice(i + 1, caret), startIndex: i };
      return CLOSED_SCAN;
    }
  }
  return CLOSED_SCAN;
}

const KIND_ORDER: Record<MentionKind, number> = { skill: 0, agent: 1, connector: 2 };

function rank(item: MentionItem, q: string): number {
  if (!q) return 0;
  const title = item.title.toLowerCase();
  if (title === q) return 0;
  if (title.startsWith(q)) return 1;
  if (title.includes(q)) return 2;
  if (item.description.toLowerCase().includes(q) || item.tag.toLowerCase().includes(q)) return 3;
  return 4;
}

/** The merged, filtered and ranked rows of the mention popup. */
export function buildMentionList(
  skills: readonly Skill[],
  agents: readonly Agent[],
  connectors: readonly ConnectorSummary[],
  query: string,
): MentionItem[] {
  const items: MentionItem[] = [
    ...skills.map((s): MentionItem => ({
      kind: 'skill',
      id: s.id,
      title: s.title,
      description: s.description ?? '',
      icon: s.icon ?? '',
      tag: s.domain ?? '',
    })),
    ...agents.map((a): MentionItem => ({
      kind: 'agent',
      id: a.id,
      title: a.title,
      description: a.description ?? '',
      icon: a.icon ?? '',
      tag: a.category ?? '',
    })),
    ...connectors
      .filter((c) => c.ready)
      .map((c): MentionItem => ({
        kind: 'connector',
        id: c.id,
        title: c.name ?? c.id,
        description: c.kind ?? '',
        icon: '',
        tag: c.type || c.kind || '',
      })),
  ];
  const q = query.trim().toLowerCase();
  const collator = new Intl.Collator();
  return items
    .map((item, order) => ({ item, order, r: rank(item, q) }))
    .filter((x) => x.r < 4)
    .sort(
      (a, b) =>
        a.r - b.r ||
        KIND_ORDER[a.item.kind] - KIND_ORDER[b.item.kind] ||
        collator.compare(a.item.title, b.item.title) ||
        a.order - b.order,
    )
    .slice(0, MAX_ROWS)
    .map((x) => x.item);
}

export interface CaretCoords {
  top: number;
  left: number;
}

export interface CaretMetrics {
  /** The text area's box; with its size the result is kept inside it. */
  textareaRect: { top: number; left: number; width?: number; height?: number };
  /** The marker's offset in the unscrolled mirror; its height is one line. */
  markerRect: { top: number; left: number; height?: number };
  /** The text area's own scroll offset. */
  scroll?: { top: number; left: number };
}

const clamp = (v: number, lo: number, hi: number) => Math.max(lo, Math.min(v, Math.max(lo, hi)));

export function computeCaretCoords(m: CaretMetrics | null): CaretCoords | null {
  if (!m) return null;
  const box = m.textareaRect;
  let top = box.top + m.markerRect.top - (m.scroll?.top ?? 0);
  let left = box.left + m.markerRect.left - (m.scroll?.left ?? 0);
  // An "@" scrolled out of view anchors at the nearest visible edge of the text area.
  if (box.height !== undefined) {
    top = clamp(top, box.top, box.top + box.height - (m.markerRect.height ?? 0));
  }
  if (box.width !== undefined) left = clamp(left, box.left, box.left + box.width);
  return { top, left };
}

/** Fixed position of the popup: below the caret's line, above it when only there is room. */
export function placeMentionPopup(
  caret: CaretCoords | null,
  popup: { width: number; height: number },
  lineHeight: number,
  viewport: { width: number; height: number },
): { top: number; left: number } {
  if (!caret) return { top: -9999, left: -9999 };
  const below = caret.top + lineHeight + POPUP_GAP;
  const roomBelow = viewport.height - below;
  const up = popup.height > 0 && roomBelow < popup.height + POPUP_GAP && caret.top > roomBelow;
  const top = up ? Math.max(VIEWPORT_MARGIN, caret.top - popup.height - POPUP_GAP) : below;
  const left = Math.max(
    VIEWPORT_MARGIN,
    Math.min(caret.left, viewport.width - popup.width - VIEWPORT_MARGIN),
  );
  return { top, left };
}

/** Highlight after the list changed: past the end moves to the last row, an empty list to 0. */
export function clampHighlight(index: number, length: number): number {
  if (length === 0) return 0;
  return Math.min(Math.max(0, index), length - 1);
}

export function moveHighlight(index: number, length: number, delta: 1 | -1): number {
  if (length === 0) return 0;
  return (index + delta + length) % length;
}

import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { CatalogIcon, Icon } from '../../kit';
import { MENTION_LIST_ID, placeMentionPopup, type CaretCoords, type MentionItem } from './mentions';

export { MENTION_LIST_ID };

export interface MentionPopoverProps {
  items: MentionItem[];
  highlightedIndex: number;
  onSelect: (item: MentionItem) => void;
  onHover: (index: number) => void;
  onClose: () => void;
  caretCoords: CaretCoords | null;
  /** The composer's text area, for its line height. */
  lineHeightOf?: () => number;
}

export function MentionPopover({
  items,
  highlightedIndex,
  onSelect,
  onHover,
  onClose,
  caretCoords,
  lineHeightOf,
}: MentionPopoverProps) {
  const ref = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState({ width: 0, height: 0, line: 0 });

  useLayoutEffect(() => {
    const measure = () => {
      const el = ref.current;
      if (!el) return;
      const r = el.getBoundingClientRect();
      const line = lineHeightOf?.() ?? NaN;
      setSize({ width: r.width, height: r.height, line: Number.isFinite(line) ? line : r.height });
    };
    measure();
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, [items.length, lineHeightOf]);

  useEffect(() => {
    const row = ref.current?.querySelector<HTMLElement>(`[data-index="${highlightedIndex}"]`);
    row?.scrollIntoView?.({ block: 'nearest' });
  }, [highlightedIndex]);

  const pos = placeMentionPopup(caretCoords, size, size.line, {
    width: window.innerWidth,
    height: window.innerHeight,
  });
  return (
    <div
      ref={ref}
      className="mention-popover"
      role="dialog"
      aria-label="Mention a skill, agent, or connector"
      style={{ position: 'fixed', top: pos.top, left: pos.left }}
      // Focus stays in the text area; a press here is not a press outside.
      onMouseDown={(e) => e.preventDefault()}
    >
      <button
        type="button"
        className="visually-hidden"
        tabIndex={-1}
        aria-label="Close mention list"
        onClick={onClose}
      />
      {items.length === 0 ? (
        <div className="mention-popover__empty">No matches.</div>
      ) : (
        <div
          className="mention-popover__list"
          role="listbox"
          id={MENTION_LIST_ID}
          aria-label="Mentions"
        >
          {items.map((it, i) => (
            <div
              key={`${it.kind}:${it.id}`}
              id={`mention-${i}`}
              data-index={i}
              role="option"
              aria-selected={i === highlightedIndex}
              className={`mention-popover__row${i === highlightedIndex ? ' is-on' : ''}`}
              onMouseEnter={() => onHover(i)}
              onClick={() => onSelect(it)}
            >
              {it.icon ? <CatalogIcon emoji={it.icon} /> : <Icon name="plug" size={14} />}
              <span className="mention-popover__text">
                <span className="mention-popover__title">{it.title}</span>
                <span className="mention-popover__desc">{it.description}</span>
              </span>
              <span className="mention-popover__kind">{it.kind}</span>
            </div>
          ))}
        </div>
      )}
    </div>
  );
}

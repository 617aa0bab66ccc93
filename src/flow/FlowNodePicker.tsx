import { useRef, useState, type KeyboardEvent } from 'react';
import { Dialog, Icon } from '../kit';
import { kindIcon, kindLabel } from './kinds';
import type { NodeKind } from './model';

export interface FlowNodePickerProps {
  open: boolean;
  kinds: NodeKind[];
  onPick: (kind: NodeKind) => void;
  onCancel: () => void;
  title?: string;
}

/** The kinds whose label (or the kind itself) contains the trimmed, lower-cased query. */
export function filterKinds(kinds: readonly NodeKind[], query: string): NodeKind[] {
  const q = query.trim().toLowerCase();
  if (!q) return [...kinds];
  return kinds.filter((k) => kindLabel(k).toLowerCase().includes(q));
}

/** A modal, searchable list of node kinds; keyboard alone is enough to pick one. */
export function FlowNodePicker({ open, kinds, onPick, onCancel, title }: FlowNodePickerProps) {
  const searchRef = useRef<HTMLInputElement>(null);
  return (
    <Dialog
      open={open}
      onClose={onCancel}
      title={title ?? 'Add node'}
      className="flow-picker"
      initialFocus={searchRef}
    >
      <PickerBody kinds={kinds} onPick={onPick} onCancel={onCancel} searchRef={searchRef} />
    </Dialog>
  );
}

// Mounted only while open, so each opening starts with an empty search and no highlight.
function PickerBody({
  kinds,
  onPick,
  onCancel,
  searchRef,
}: Omit<FlowNodePickerProps, 'open' | 'title'> & {
  searchRef: React.RefObject<HTMLInputElement | null>;
}) {
  const [query, setQuery] = useState('');
  const [highlight, setHighlight] = useState<number | null>(null);
  const optionRefs = useRef<(HTMLLIElement | null)[]>([]);
  const shown = filterKinds(kinds, query);

  const moveTo = (index: number) => {
    setHighlight(index);
    optionRefs.current[index]?.focus();
  };

  const step = (from: number | null, delta: 1 | -1) => {
    const n = shown.length;
    if (n === 0) return;
    if (from === null) moveTo(delta === 1 ? 0 : n - 1);
    else moveTo((from + delta + n) % n);
  };

  const onSearchKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      onCancel();
    } else if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      step(highlight, e.key === 'ArrowDown' ? 1 : -1);
    } else if (e.key === 'Enter') {
      e.preventDefault();
      const kind = shown[highlight ?? 0];
      if (kind !== undefined) onPick(kind);
    }
  };

  const onOptionKey = (e: KeyboardEvent<HTMLLIElement>, index: number, kind: NodeKind) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      onCancel();
    } else if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      step(index, e.key === 'ArrowDown' ? 1 : -1);
    } else if (e.key === 'Enter' || e.key === ' ') {
      e.preventDefault();
      onPick(kind);
    }
  };

  return (
    <div className="flow-picker__body">
      <input
        ref={searchRef}
        className="flow-input"
        type="search"
        aria-label="Search nodes"
        placeholder="Search…"
        value={query}
        onChange={(e) => {
          setQuery(e.target.value);
          setHighlight(null);
        }}
        onKeyDown={onSearchKey}
      />
      <ul className="flow-picker__list" role="listbox" aria-label="Node types">
        {shown.length === 0 ? (
          <li
            className="flow-picker__empty"
            role="option"
            aria-selected="false"
            aria-disabled="true"
          >
            No matches
          </li>
        ) : (
          shown.map((kind, i) => {
            const icon = kindIcon(kind);
            return (
              <li
                key={kind}
                ref={(el) => {
                  optionRefs.current[i] = el;
                }}
                role="option"
                tabIndex={0}
                aria-selected={highlight === i}
                className={
                  highlight === i ? 'flow-picker__option is-active' : 'flow-picker__option'
                }
                onMouseEnter={() => setHighlight(i)}
                onFocus={() => setHighlight(i)}
                onClick={() => onPick(kind)}
                onKeyDown={(e) => onOptionKey(e, i, kind)}
              >
                {icon && <Icon name={icon} size={16} />}
                <span>{kindLabel(kind)}</span>
              </li>
            );
          })
        )}
      </ul>
    </div>
  );
}

import { useId, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { Icon, type IconName } from './Icon';
import { Overlay } from './Overlay';
import './commandMenu.css';

export interface CommandItem {
  id: string;
  label: string;
  /** Secondary text: a group or a shortcut. */
  hint?: string;
  icon?: IconName;
  /** Extra words the filter matches. */
  keywords?: string;
  run: () => void;
}

export interface CommandMenuProps {
  open: boolean;
  onClose: () => void;
  commands: readonly CommandItem[];
  placeholder?: string;
  /** Accessible name of the palette. */
  label?: string;
}

/** Every word of the query must occur in the label, hint or keywords (case-insensitive). */
export function filterCommands(commands: readonly CommandItem[], query: string): CommandItem[] {
  const words = query.toLowerCase().split(/\s+/).filter(Boolean);
  if (words.length === 0) return [...commands];
  return commands.filter((c) => {
    const hay = `${c.label} ${c.hint ?? ''} ${c.keywords ?? ''}`.toLowerCase();
    return words.every((w) => hay.includes(w));
  });
}

export function CommandMenu(props: CommandMenuProps) {
  if (!props.open) return null;
  // Mounted per opening: the query and the highlight start fresh.
  return <CommandPalette {...props} />;
}

function CommandPalette({
  open,
  onClose,
  commands,
  placeholder = 'Type a command…',
  label = 'Command palette',
}: CommandMenuProps) {
  const [query, setQuery] = useState('');
  const [active, setActive] = useState(0);
  const inputRef = useRef<HTMLInputElement>(null);
  const listId = useId();
  const results = useMemo(() => filterCommands(commands, query), [commands, query]);
  const current = Math.min(active, Math.max(0, results.length - 1));

  const run = (item: CommandItem | undefined) => {
    if (!item) return;
    onClose();
    item.run();
  };

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      if (results.length === 0) return;
      const step = e.key === 'ArrowDown' ? 1 : -1;
      setActive((current + step + results.length) % results.length);
    } else if (e.key === 'Home' && results.length > 0) {
      e.preventDefault();
      setActive(0);
    } else if (e.key === 'End' && results.length > 0) {
      e.preventDefault();
      setActive(results.length - 1);
    } else if (e.key === 'Enter') {
      e.preventDefault();
      run(results[current]);
    }
  };

  const optionId = (i: number) => `${listId}-${i}`;
  return (
    <Overlay
      open={open}
      onClose={onClose}
      label={label}
      className="command-menu"
      backdropClassName="overlay-backdrop--top"
      initialFocus={inputRef}
    >
      <input
        ref={inputRef}
        className="command-menu__input"
        type="text"
        role="combobox"
        aria-label={label}
        aria-expanded="true"
        aria-controls={listId}
        aria-autocomplete="list"
        aria-activedescendant={results.length > 0 ? optionId(current) : undefined}
        placeholder={placeholder}
        value={query}
        onChange={(e) => {
          setQuery(e.target.value);
          setActive(0);
        }}
        onKeyDown={onKeyDown}
      />
      <ul id={listId} role="listbox" aria-label="Commands" className="command-menu__list">
        {results.map((item, i) => (
          <li
            key={item.id}
            id={optionId(i)}
            role="option"
            aria-selected={i === current}
            className={i === current ? 'command-menu__item is-active' : 'command-menu__item'}
            onMouseMove={() => i !== current && setActive(i)}
            onClick={() => run(item)}
          >
            {item.icon && <Icon name={item.icon} size={16} />}
            <span className="command-menu__label">{item.label}</span>
            {item.hint && <span className="command-menu__hint">{item.hint}</span>}
          </li>
        ))}
      </ul>
      {results.length === 0 && (
        <p className="command-menu__empty" role="status">
          No matching commands
        </p>
      )}
    </Overlay>
  );
}

import { useId, useState } from 'react';

export const MULTI_PAGE_SIZE = 10;

export interface MultiSelectOption {
  id: string;
  label: string;
}

export interface MultiSelectFieldProps {
  label: string;
  options: readonly MultiSelectOption[];
  selected: readonly string[];
  onChange: (next: string[]) => void;
}

export function filterOptions(
  options: readonly MultiSelectOption[],
  query: string,
): MultiSelectOption[] {
  const q = query.trim().toLowerCase();
  if (!q) return [...options];
  return options.filter((o) => o.label.toLowerCase().includes(q) || o.id.toLowerCase().includes(q));
}

/** A searchable, paged list of check boxes with a summary of what is selected. */
export function MultiSelectField({ label, options, selected, onChange }: MultiSelectFieldProps) {
  const [query, setQuery] = useState('');
  const [page, setPage] = useState(0);
  const baseId = useId();

  const filtered = filterOptions(options, query);
  const pageCount = Math.max(1, Math.ceil(filtered.length / MULTI_PAGE_SIZE));
  // When the filtered list shrinks, the last page that still exists is shown.
  const current = Math.min(page, pageCount - 1);
  const start = current * MULTI_PAGE_SIZE;
  const shown = filtered.slice(start, start + MULTI_PAGE_SIZE);
  const chosen = new Set(selected);

  const toggle = (id: string) =>
    onChange(chosen.has(id) ? selected.filter((s) => s !== id) : [...selected, id]);

  const count =
    filtered.length === 0 ? '0' : `${start + 1}–${start + shown.length} of ${filtered.length}`;
  const selectedOptions = options.filter((o) => chosen.has(o.id));

  return (
    <fieldset className="flow-multi">
      <legend>{label}</legend>
      <input
        className="flow-input"
        type="search"
        aria-label={`Search ${label}`}
        placeholder={`Search ${label.toLowerCase()}…`}
        value={query}
        onChange={(e) => {
          setQuery(e.target.value);
          setPage(0);
        }}
      />
      {shown.length === 0 ? (
        <p className="flow-multi__empty">No matches</p>
      ) : (
        <ul className="flow-multi__list">
          {shown.map((o) => {
            const id = `${baseId}-${o.id}`;
            return (
              <li key={o.id}>
                <input
                  id={id}
                  type="checkbox"
                  checked={chosen.has(o.id)}
                  onChange={() => toggle(o.id)}
                />
                <label htmlFor={id}>{o.label}</label>
              </li>
            );
          })}
        </ul>
      )}
      <div className="flow-multi__pager">
        <button
          type="button"
          className="btn btn--ghost"
          aria-label={`Previous ${label} page`}
          disabled={current === 0}
          onClick={() => setPage(current - 1)}
        >
          ‹ Prev
        </button>
        <span className="flow-multi__count">{count}</span>
        <button
          type="button"
          className="btn btn--ghost"
          aria-label={`Next ${label} page`}
          disabled={current >= pageCount - 1}
          onClick={() => setPage(current + 1)}
        >
          Next ›
        </button>
      </div>
      {selected.length > 0 && (
        <details className="flow-multi__summary">
          <summary>{selected.length} selected</summary>
          <ul>
            {selectedOptions.map((o) => (
              <li key={o.id}>
                <span>{o.label}</span>
                <button
                  type="button"
                  className="btn btn--ghost btn--icon"
                  aria-label={`Remove ${o.label}`}
                  onClick={() => onChange(selected.filter((s) => s !== o.id))}
                >
                  ×
                </button>
              </li>
            ))}
          </ul>
        </details>
      )}
    </fieldset>
  );
}

export interface CatalogFilterProps {
  label: string;
  facets: readonly string[];
  /** Empty means all. */
  selected: readonly string[];
  onChange: (next: string[]) => void;
  testId?: string;
}

export function CatalogFilter({ label, facets, selected, onChange, testId }: CatalogFilterProps) {
  return (
    <div className="catalog-filter" role="group" aria-label={label} data-testid={testId}>
      <button
        type="button"
        className="chip"
        aria-pressed={selected.length === 0}
        onClick={() => onChange([])}
      >
        All
      </button>
      {facets.map((f) => {
        const on = selected.includes(f);
        return (
          <button
            key={f}
            type="button"
            className="chip"
            aria-pressed={on}
            onClick={() => onChange(on ? selected.filter((x) => x !== f) : [...selected, f])}
          >
            {f}
          </button>
        );
      })}
    </div>
  );
}

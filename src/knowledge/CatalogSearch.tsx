import { Icon } from '../kit';

export interface CatalogSearchProps {
  value: string;
  onChange: (text: string) => void;
  total: number;
  shown: number;
  placeholder: string;
  label: string;
  testId?: string;
}

export function CatalogSearch({
  value,
  onChange,
  total,
  shown,
  placeholder,
  label,
  testId,
}: CatalogSearchProps) {
  return (
    <div role="search" className="catalog-search" aria-label={label} data-testid={testId}>
      <Icon name="search" size={14} />
      <input
        type="search"
        className="catalog-search__input"
        aria-label={label}
        placeholder={placeholder}
        value={value}
        onChange={(e) => onChange(e.target.value)}
      />
      {value.trim() !== '' && (
        <button
          type="button"
          className="btn btn--ghost btn--icon"
          aria-label="clear search"
          onClick={() => onChange('')}
        >
          <Icon name="close" size={12} />
        </button>
      )}
      <span className="catalog-search__count" aria-live="polite">
        {shown} / {total}
      </span>
    </div>
  );
}

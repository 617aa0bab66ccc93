import { useId, useLayoutEffect, useRef, useState } from 'react';
import type { WebSearchConfig } from '../api';
import {
  type AddableWebSearchType,
  addWebSearchProvider,
  canAddWebSearchProvider,
  removeWebSearchProvider,
} from './webSearch';

export interface WebSearchSettingsProps {
  value: WebSearchConfig;
  onChange: (next: WebSearchConfig) => void;
}

/** The web-search editor: reports each whole next block to its parent. */
export function WebSearchSettings({ value, onChange }: WebSearchSettingsProps) {
  const [type, setType] = useState<AddableWebSearchType>('searxng');
  const [baseUrl, setBaseUrl] = useState('');
  const [key, setKey] = useState('');
  const rowId = useId();
  const providers = value.providers ?? [];
  const listRef = useRef<HTMLUListElement>(null);
  const typeRef = useRef<HTMLSelectElement>(null);
  // A removed row takes its focused button with it: focus moves to the row taking its place.
  const refocus = useRef<number | null>(null);
  useLayoutEffect(() => {
    const i = refocus.current;
    if (i === null) return;
    refocus.current = null;
    const btns = listRef.current?.querySelectorAll<HTMLButtonElement>('[data-remove]') ?? [];
    (btns[Math.min(i, btns.length - 1)] ?? typeRef.current)?.focus();
  });

  const add = () => {
    if (!canAddWebSearchProvider(baseUrl)) return;
    onChange(addWebSearchProvider(value, type, baseUrl, key));
    setBaseUrl('');
    setKey('');
  };

  return (
    <div className="websearch">
      <label className="settings__check">
        <input
          type="checkbox"
          checked={value.enabled === true}
          onChange={(e) => onChange({ ...value, enabled: e.target.checked })}
        />
        <span>
          Enable web search (lets the assistant search the public web and cite sources for external
          facts)
        </span>
      </label>

      <h4>Providers</h4>
      {providers.length === 0 ? (
        <p className="settings__muted">
          No providers configured. Add a SearXNG instance (key-less) or a Tavily API key below.
        </p>
      ) : (
        <ul className="websearch__list" aria-label="Web-search providers" ref={listRef}>
          {providers.map((p, i) => (
            <li key={p.id} className="websearch__row">
              <label className="settings__check">
                {/* Every row's controls share their names; the row text tells them apart. */}
                <input
                  type="radio"
                  name="websearch-active"
                  aria-label="active"
                  aria-describedby={`${rowId}-${i}`}
                  checked={value.activeProviderId === p.id}
                  onChange={() => onChange({ ...value, activeProviderId: p.id })}
                />
                <span id={`${rowId}-${i}`}>
                  <b>{p.type}</b> · {p.baseUrl ?? ''}
                  {p.token ? ' · key set' : ''}
                </span>
              </label>
              <button
                type="button"
                className="btn btn--ghost"
                aria-describedby={`${rowId}-${i}`}
                data-remove=""
                onClick={() => {
                  refocus.current = i;
                  onChange(removeWebSearchProvider(value, p.id));
                }}
              >
                Remove
              </button>
            </li>
          ))}
        </ul>
      )}

      <div className="settings__bar websearch__add">
        <select
          ref={typeRef}
          aria-label="Provider type"
          value={type}
          onChange={(e) => setType(e.target.value === 'tavily' ? 'tavily' : 'searxng')}
        >
          <option value="searxng">SearXNG (self-hosted, no key)</option>
          <option value="tavily">Tavily (API key)</option>
        </select>
        <input
          aria-label="Base URL"
          value={baseUrl}
          placeholder="http://localhost:8080 (SearXNG) or leave blank for Tavily default"
          onChange={(e) => setBaseUrl(e.target.value)}
        />
        {type === 'tavily' && (
          <input
            type="password"
            autoComplete="off"
            aria-label="Tavily API key"
            value={key}
            placeholder="Tavily API key"
            onChange={(e) => setKey(e.target.value)}
          />
        )}
        <button
          type="button"
          className="btn"
          disabled={!canAddWebSearchProvider(baseUrl)}
          onClick={add}
        >
          Add provider
        </button>
      </div>

      <h4>Options</h4>
      <label className="settings__check">
        <input
          type="checkbox"
          checked={value.fetchEnabled !== false}
          onChange={(e) => onChange({ ...value, fetchEnabled: e.target.checked })}
        />
        <span>
          Allow WebFetch (read a fetched page&apos;s text; the assistant treats it as untrusted
          input)
        </span>
      </label>
      <label className="settings__field">
        <span>Identifier guard:</span>
        <select
          value={value.identifierGuard ?? 'warn'}
          onChange={(e) =>
            onChange({ ...value, identifierGuard: e.target.value as 'warn' | 'deny' | 'off' })
          }
        >
          <option value="warn">Warn (search, but flag identifiers)</option>
          <option value="deny">Deny (block queries carrying identifiers)</option>
          <option value="off">Off (no check)</option>
        </select>
      </label>
    </div>
  );
}

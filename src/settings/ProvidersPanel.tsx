import { useState } from 'react';
import { activeProvider } from '../api';
import type {
  Client,
  FileSettings,
  LLMHeaderConfig,
  LLMParameterConfig,
  ProviderConfig,
} from '../api';
import { Icon } from '../kit';
import { newHeaderID, newParameterID } from './ids';
import {
  CUSTOM_MODEL_VALUE,
  OPENAI_PLACEHOLDER,
  PROVIDER_TYPE_OPTIONS,
  activeRowId,
  addProvider,
  applyDiscoveredModels,
  changeActiveProviderType,
  deleteActiveProvider,
  discoveryOutcome,
  headerRowID,
  inferProviderType,
  parameterRowID,
  probeFromProvider,
  providerLabel,
  updateActiveProvider,
} from './providers';
import { isMasked, redactSecrets, secretSuffix } from './secrets';

type Edit = (fn: (doc: FileSettings) => FileSettings) => void;

export interface ProvidersPanelProps {
  client: Client;
  doc: FileSettings;
  /** An edit through the draft step. */
  edit: Edit;
  /** An edit that leaves the status line alone (model discovery). */
  editQuiet: Edit;
}

function errorMessage(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

export function ProvidersPanel({ client, doc, edit, editQuiet }: ProvidersPanelProps) {
  const [discovering, setDiscovering] = useState(false);
  const [banner, setBanner] = useState<{ ok: boolean; msg: string } | null>(null);
  // Rows whose masked secret was dropped because their address moved to another host.
  const [retype, setRetype] = useState<ReadonlySet<string>>(() => new Set());
  const p = activeProvider(doc);
  if (!p) return null;
  const rows = doc.providers ?? [];
  const headers = p.customHeaders ?? [];
  const params = p.parameters ?? [];
  const catalogue = p.models ?? [];
  const inCatalogue = !!p.model && catalogue.includes(p.model);
  const needsRetype = retype.has(p.id);

  const update = (patch: Partial<ProviderConfig>) => {
    const hadMasked = isMasked(p.apiKey) || headers.some((h) => isMasked(h.value));
    edit((d) => updateActiveProvider(d, patch));
    if (hadMasked && patch.baseUrl !== undefined) {
      const next = updateActiveProvider(doc, patch).providers?.find((r) => r.id === p.id);
      if (next && next.apiKey !== p.apiKey) setRetype((s) => new Set(s).add(p.id));
    }
  };
  const setHeaders = (next: LLMHeaderConfig[]) => update({ customHeaders: next });
  const setParams = (next: LLMParameterConfig[]) => update({ parameters: next });
  const patchHeader = (key: string, patch: Partial<LLMHeaderConfig>) =>
    setHeaders(headers.map((h, i) => (headerRowID(h, i) === key ? { ...h, ...patch } : h)));
  const patchParam = (key: string, patch: Partial<LLMParameterConfig>) =>
    setParams(params.map((x, i) => (parameterRowID(x, i) === key ? { ...x, ...patch } : x)));

  const discover = async () => {
    const id = activeRowId(doc);
    if (!id || discovering) return;
    setDiscovering(true);
    const secrets = [p.apiKey, ...headers.map((h) => h.value)];
    try {
      const res = await client.listModels(probeFromProvider(p));
      const out = discoveryOutcome(res);
      if (out.ok) {
        const at = new Date().toISOString();
        editQuiet((d) => applyDiscoveredModels(d, id, out.models, at));
        setBanner({ ok: true, msg: out.msg });
      } else {
        setBanner({ ok: false, msg: redactSecrets(out.msg, secrets) });
      }
    } catch (err) {
      setBanner({ ok: false, msg: redactSecrets(errorMessage(err), secrets) });
    } finally {
      setDiscovering(false);
    }
  };

  const typeValue = p.providerType || inferProviderType(p.baseUrl);
  const temperature = p.temperature ?? 0.2;

  return (
    <fieldset className="settings__group">
      <legend>LLM providers</legend>
      <div className="settings__bar">
        <label className="settings__field">
          <span>Active provider</span>
          <select
            value={doc.activeProviderId || p.id}
            onChange={(e) => {
              const v = e.target.value;
              edit((d) => ({ ...d, activeProviderId: v }));
            }}
          >
            {rows.map((r) => (
              <option key={r.id} value={r.id}>
                {providerLabel(r)}
              </option>
            ))}
          </select>
        </label>
        <button type="button" className="btn" onClick={() => edit(addProvider)}>
          + Add provider
        </button>
        <button
          type="button"
          className="btn btn--ghost"
          disabled={rows.length <= 1}
          onClick={() => edit(deleteActiveProvider)}
        >
          Delete
        </button>
      </div>

      <label className="settings__field">
        <span>Name</span>
        <input
          value={p.name ?? ''}
          placeholder="OpenAI"
          onChange={(e) => update({ name: e.target.value })}
        />
      </label>
      <label className="settings__field">
        <span>Provider type</span>
        <select
          value={typeValue}
          onChange={(e) => {
            const t = e.target.value;
            const hadMasked = isMasked(p.apiKey);
            edit((d) => changeActiveProviderType(d, t));
            if (hadMasked && !p.baseUrl) setRetype((s) => new Set(s).add(p.id));
          }}
        >
          {PROVIDER_TYPE_OPTIONS.map((o) => (
            <option key={o.value} value={o.value}>
              {o.text}
            </option>
          ))}
          {!PROVIDER_TYPE_OPTIONS.some((o) => o.value === typeValue) && (
            <option value={typeValue}>{typeValue}</option>
          )}
        </select>
      </label>
      <label className="settings__field">
        <span>Base URL</span>
        <input
          value={p.baseUrl ?? ''}
          placeholder={OPENAI_PLACEHOLDER}
          onChange={(e) => update({ baseUrl: e.target.value })}
        />
      </label>
      <label className="settings__field">
        <span>API key{secretSuffix(p.apiKey, needsRetype)}</span>
        <input
          type="password"
          autoComplete="off"
          value={p.apiKey ?? ''}
          placeholder="sk-… (leave empty for local servers)"
          onChange={(e) => update({ apiKey: e.target.value })}
        />
      </label>
      {catalogue.length > 0 ? (
        <div className="settings__field">
          <label>
            <span>Model</span>
            <select
              value={inCatalogue ? p.model : CUSTOM_MODEL_VALUE}
              onChange={(e) => {
                const v = e.target.value;
                update({ model: v === CUSTOM_MODEL_VALUE ? '' : v });
              }}
            >
              {catalogue.map((m) => (
                <option key={m} value={m}>
                  {m}
                </option>
              ))}
              <option value={CUSTOM_MODEL_VALUE}>Custom…</option>
            </select>
          </label>
          {!inCatalogue && (
            <input
              aria-label="custom model id"
              placeholder="model id"
              value={p.model ?? ''}
              onChange={(e) => update({ model: e.target.value })}
            />
          )}
        </div>
      ) : (
        <label className="settings__field">
          <span>Model</span>
          <input
            value={p.model ?? ''}
            placeholder="gpt-4o-mini"
            onChange={(e) => update({ model: e.target.value })}
          />
        </label>
      )}

      <details className="settings__advanced">
        <summary>Advanced</summary>
        <label className="settings__field">
          <span>API version (Azure/Gemini)</span>
          <input
            value={p.apiVersion ?? ''}
            placeholder="2024-06-01"
            onChange={(e) => update({ apiVersion: e.target.value })}
          />
        </label>
        <label className="settings__field">
          <span>Custom API key header (default: Authorization)</span>
          <input
            value={p.apiKeyHeader ?? ''}
            placeholder="api-key"
            onChange={(e) => update({ apiKeyHeader: e.target.value })}
          />
        </label>

        <div className="settings__subgroup">
          <div className="settings__subhead">
            <h4>Custom headers</h4>
            <button
              type="button"
              className="btn btn--ghost"
              onClick={() =>
                setHeaders([...headers, { id: newHeaderID(), name: '', value: '', secret: true }])
              }
            >
              + Add header
            </button>
          </div>
          {headers.length === 0 && <p className="settings__muted">No custom headers.</p>}
          {headers.map((h, i) => {
            const key = headerRowID(h, i);
            return (
              <div className="settings__row-grid" key={key}>
                <label className="settings__field">
                  <span>Header name</span>
                  <input
                    value={h.name}
                    placeholder="x-api-key"
                    onChange={(e) => patchHeader(key, { name: e.target.value })}
                  />
                </label>
                <label className="settings__field">
                  <span>Header value{secretSuffix(h.value, needsRetype)}</span>
                  <input
                    type="password"
                    autoComplete="off"
                    value={h.value ?? ''}
                    placeholder="header value"
                    onChange={(e) => patchHeader(key, { value: e.target.value })}
                  />
                </label>
                <button
                  type="button"
                  className="btn btn--ghost"
                  onClick={() => setHeaders(headers.filter((x, j) => headerRowID(x, j) !== key))}
                >
                  Delete
                </button>
              </div>
            );
          })}
        </div>

        <div className="settings__subgroup">
          <div className="settings__subhead">
            <h4>Request parameters</h4>
            <button
              type="button"
              className="btn btn--ghost"
              onClick={() =>
                setParams([
                  ...params,
                  { id: newParameterID(), name: '', value: '', type: 'string' },
                ])
              }
            >
              + Add parameter
            </button>
          </div>
          {params.length === 0 && <p className="settings__muted">No custom request parameters.</p>}
          {params.map((x, i) => {
            const key = parameterRowID(x, i);
            return (
              <div className="settings__row-grid" key={key}>
                <label className="settings__field">
                  <span>Parameter</span>
                  <input
                    value={x.name}
                    placeholder="top_p"
                    onChange={(e) => patchParam(key, { name: e.target.value })}
                  />
                </label>
                <label className="settings__field">
                  <span>Value</span>
                  <input
                    value={x.value ?? ''}
                    placeholder="0.9"
                    onChange={(e) => patchParam(key, { value: e.target.value })}
                  />
                </label>
                <label className="settings__field">
                  <span>Type</span>
                  <select
                    value={x.type || 'string'}
                    onChange={(e) => patchParam(key, { type: e.target.value })}
                  >
                    <option value="string">String</option>
                    <option value="number">Number</option>
                    <option value="boolean">Boolean</option>
                    <option value="json">JSON</option>
                    {x.type && !['string', 'number', 'boolean', 'json'].includes(x.type) && (
                      <option value={x.type}>{x.type}</option>
                    )}
                  </select>
                </label>
                <button
                  type="button"
                  className="btn btn--ghost"
                  onClick={() => setParams(params.filter((y, j) => parameterRowID(y, j) !== key))}
                >
                  Delete
                </button>
              </div>
            );
          })}
        </div>

        <label className="settings__field">
          <span>Temperature ({temperature})</span>
          <input
            type="range"
            min={0}
            max={1}
            step={0.1}
            value={temperature}
            onChange={(e) => update({ temperature: Number(e.target.value) })}
          />
        </label>
        <label className="settings__field">
          <span>Max tokens / completion tokens (0 = provider default)</span>
          <input
            type="number"
            min={0}
            value={p.maxTokens ?? 0}
            onChange={(e) => {
              const n = parseInt(e.target.value, 10);
              update({ maxTokens: Number.isNaN(n) ? 0 : n });
            }}
          />
        </label>
        <label className="settings__field">
          <span>Request timeout (seconds)</span>
          <input
            type="number"
            min={10}
            value={p.timeoutSec ?? 120}
            onChange={(e) => {
              const n = parseInt(e.target.value, 10);
              update({ timeoutSec: Number.isNaN(n) ? 120 : n });
            }}
          />
        </label>
      </details>

      <div className="settings__actions">
        <button
          type="button"
          className="btn"
          title="Fetch the provider's model list (also confirms the connection)"
          disabled={discovering}
          onClick={() => void discover()}
        >
          {discovering ? 'Discovering…' : 'Discover models'}
        </button>
      </div>
      {/* Mounted before the first result so that screen readers announce it. */}
      <div role="status" aria-live="polite">
        {banner && (
          <div
            className={`settings__banner ${banner.ok ? 'settings__banner--ok' : 'settings__banner--error'}`}
          >
            <Icon name={banner.ok ? 'check' : 'error'} size={16} />
            <span>{banner.msg}</span>
          </div>
        )}
      </div>
      <p className="settings__note">
        The API key is stored locally in the workspace, in <code>.local/tovi/settings.json</code>{' '}
        (excluded from version control), and is sent only to the provider above. Changes across the
        sections commit with the single Save button at the bottom.
      </p>
    </fieldset>
  );
}

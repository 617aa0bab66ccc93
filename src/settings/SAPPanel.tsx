import { useLayoutEffect, useRef, type KeyboardEvent } from 'react';
import type { Client } from '../api';
import { LoginLogDownloadButton } from '../diagnostics';
import { Icon } from '../kit';
import { DEFAULT_SAP_LANGUAGE, connectBlocked, rowLabel, visibleSystems } from './sapRules';
import { SAVED_SUFFIX, RETYPE_SUFFIX, isMasked } from './secrets';
import { SmartCardFields } from './SmartCardFields';
import type { SAPConnections } from './useSAPConnections';

export interface SAPPanelProps {
  client: Client;
  sap: SAPConnections;
  workspace: string;
}

export function SAPPanel({ client, sap, workspace }: SAPPanelProps) {
  const view = visibleSystems(sap.rows, sap.onlyActive, sap.search, sap.page);
  const { draft, kind, result } = sap;
  const stored = sap.storedSelected;
  const storedPassword = stored?.password;
  // A stored password that vanished from the form because the address moved host.
  const retype =
    kind === 'password' && !draft.password && (sap.needsRetype || isMasked(storedPassword));
  const disabled = connectBlocked(draft) || sap.connecting || sap.connected;

  const searchRef = useRef<HTMLInputElement>(null);
  const bodyRef = useRef<HTMLTableSectionElement>(null);
  // A deleted row takes its focused button with it: focus moves to the row taking its place.
  const refocus = useRef<number | null>(null);
  useLayoutEffect(() => {
    const i = refocus.current;
    if (i === null) return;
    refocus.current = null;
    const dels = bodyRef.current?.querySelectorAll<HTMLButtonElement>('[data-delete]') ?? [];
    (dels[Math.min(i, dels.length - 1)] ?? searchRef.current)?.focus();
  });

  const onRowKey = (e: KeyboardEvent, id: string) => {
    if (e.key === 'Enter' || e.key === ' ') {
      e.preventDefault();
      sap.selectSystem(id);
    }
  };

  return (
    <>
      <fieldset className="settings__group">
        <legend>SAP systems</legend>
        <p className="settings__desc">
          The SAP systems the assistant can connect to via the Brask engine (<code>qbr</code>).
          Select a system, enter the ADT logon details, then connect; its credentials are injected
          as <code>SAP_*</code> env when the engine launches. Active workspace:{' '}
          <code>{workspace || '—'}</code>.
        </p>
        <div className="settings__bar">
          <label className="settings__check">
            <input
              type="checkbox"
              checked={sap.onlyActive}
              onChange={(e) => sap.setOnlyActive(e.target.checked)}
            />
            <span>Show only active</span>
          </label>
          <input
            ref={searchRef}
            type="search"
            className="settings__search"
            placeholder="Search systems"
            aria-label="search SAP systems"
            value={sap.search}
            onChange={(e) => sap.setSearch(e.target.value)}
          />
        </div>

        {sap.rows.length === 0 ? (
          <p className="settings__muted">
            No systems configured yet. Enter the connection details below to connect.
          </p>
        ) : view.visibleCount === 0 ? (
          <p className="settings__muted">No systems match your filter.</p>
        ) : (
          <table className="settings__table">
            <thead>
              <tr>
                <th scope="col">Active</th>
                <th scope="col">Name</th>
                <th scope="col">URL</th>
                <th scope="col">User</th>
                <th scope="col">Client</th>
                <th scope="col">Lang</th>
                <th scope="col">
                  <span className="sr-only">Actions</span>
                </th>
              </tr>
            </thead>
            <tbody ref={bodyRef}>
              {view.rows.map((r, index) => {
                const label = rowLabel(r);
                const selected = r.id === sap.selectedId;
                const name = r.name || (r.id === sap.activeId ? 'Active system' : '—');
                return (
                  <tr
                    key={r.id}
                    className={selected ? 'is-selected' : undefined}
                    aria-selected={selected}
                    onClick={() => sap.selectSystem(r.id)}
                  >
                    <td onClick={(e) => e.stopPropagation()}>
                      <input
                        type="checkbox"
                        aria-label={`mark ${label} active`}
                        checked={r.active !== false}
                        onChange={() => sap.toggleActive(r.id)}
                      />
                    </td>
                    <td>
                      <button
                        type="button"
                        className="settings__rowbtn"
                        aria-label={`select ${label} for connection`}
                        aria-pressed={selected}
                        onClick={(e) => {
                          e.stopPropagation();
                          sap.selectSystem(r.id);
                        }}
                        onKeyDown={(e) => onRowKey(e, r.id)}
                      >
                        {name}
                      </button>
                    </td>
                    <td>{r.url || r.endpoint || '—'}</td>
                    <td>{r.user || '—'}</td>
                    <td>{r.client || '—'}</td>
                    <td>{r.language || '—'}</td>
                    <td onClick={(e) => e.stopPropagation()}>
                      <button
                        type="button"
                        className="btn btn--ghost"
                        aria-label={`delete ${label}`}
                        data-delete=""
                        onClick={() => {
                          refocus.current = index;
                          sap.deleteSystem(r.id);
                        }}
                      >
                        <Icon name="trash" size={16} />
                      </button>
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        )}
        {view.totalPages > 1 && (
          <nav className="settings__pager" aria-label="SAP systems pages">
            <span>
              Showing {view.first}–{view.last} of {view.visibleCount}{' '}
              {view.visibleCount === 1 ? 'system' : 'systems'}
            </span>
            <button
              type="button"
              className="btn btn--ghost"
              disabled={view.page <= 1}
              onClick={() => sap.setPage(view.page - 1)}
            >
              ‹ Prev
            </button>
            <span>
              Page {view.page} of {view.totalPages}
            </span>
            <button
              type="button"
              className="btn btn--ghost"
              disabled={view.page >= view.totalPages}
              onClick={() => sap.setPage(view.page + 1)}
            >
              Next ›
            </button>
          </nav>
        )}
      </fieldset>

      <fieldset className="settings__group settings__connect">
        <legend>{stored ? stored.name || 'Connection' : 'Connection'}</legend>
        <div className="settings__connect-head">
          <span className="settings__muted">
            {stored ? stored.url || stored.endpoint || 'Selected system' : 'Manual SAP system'}
          </span>
          <span className={`settings__chip ${sap.connected ? 'is-on' : ''}`}>
            <Icon name={sap.connected ? 'system-on' : 'system-off'} size={14} />
            {sap.connected ? 'Connected' : 'Ready to connect'}
          </span>
        </div>

        <label className="settings__field">
          <span>System URL</span>
          <input
            value={draft.url ?? ''}
            placeholder="https://sap-dev.example.com:44300"
            onChange={(e) => sap.updateSAPDraft({ url: e.target.value })}
          />
        </label>
        <label className="settings__field">
          <span>SAP Client</span>
          <input
            value={draft.client ?? ''}
            placeholder="100"
            onChange={(e) => sap.updateSAPDraft({ client: e.target.value })}
          />
        </label>
        <label className="settings__field">
          <span>Username</span>
          <input
            value={draft.user ?? ''}
            placeholder="TESTUSER"
            autoComplete="off"
            onChange={(e) => sap.updateSAPDraft({ user: e.target.value })}
          />
        </label>
        <label className="settings__field">
          <span>Authentication</span>
          <select value={kind} onChange={(e) => sap.changeAuth(e.target.value)}>
            <option value="password">Password</option>
            <option value="spnego">Windows SSO</option>
            <option value="clientcert">Client certificate / Smart card</option>
          </select>
        </label>
        {kind === 'password' && (
          <label className="settings__field">
            <span>
              Password
              {isMasked(draft.password) ? ` ${SAVED_SUFFIX}` : retype ? ` ${RETYPE_SUFFIX}` : ''}
            </span>
            <input
              type="password"
              autoComplete="off"
              value={draft.password ?? ''}
              placeholder="••••"
              onChange={(e) => sap.updateSAPDraft({ password: e.target.value })}
            />
          </label>
        )}
        {kind === 'clientcert' && <SmartCardFields sap={sap} />}
        <label className="settings__field">
          <span>Language</span>
          <input
            value={draft.language ?? ''}
            placeholder="EN"
            onChange={(e) => sap.updateSAPDraft({ language: e.target.value })}
            onBlur={() => {
              if (!(draft.language ?? '').trim())
                sap.updateSAPDraft({ language: DEFAULT_SAP_LANGUAGE });
            }}
          />
        </label>
        <label className="settings__check">
          <input
            type="checkbox"
            checked={!!draft.insecure}
            onChange={(e) => sap.updateSAPDraft({ insecure: e.target.checked })}
          />
          <span>Skip TLS verify (dev only)</span>
        </label>
        <label className="settings__check">
          <input
            type="checkbox"
            checked={draft.active !== false}
            onChange={(e) => sap.updateSAPDraft({ active: e.target.checked })}
          />
          <span>Mark as active</span>
        </label>

        <div className="settings__actions">
          <button
            type="button"
            className="btn btn--primary"
            disabled={disabled}
            onClick={() => void sap.connectSAP()}
          >
            {sap.connecting ? 'Connecting…' : sap.connected ? 'Connected' : 'Connect'}
          </button>
        </div>
        {result && !result.ok && (
          <div
            className="settings__banner settings__banner--error settings__connect-error"
            role="alert"
          >
            <Icon name="error" size={16} />
            <div>
              <p>{result.msg}</p>
              {result.diagClass &&
                typeof result.iterations === 'number' &&
                result.iterations > 1 && (
                  <p className="settings__detail">
                    tovi self-healed {result.iterations}× before this result (diagnosis:{' '}
                    {result.diagClass}). If it repeats, download the diagnostic log below.
                  </p>
                )}
              <LoginLogDownloadButton
                client={client}
                systemId={result.systemId}
                label="Download login log"
              />
            </div>
          </div>
        )}
        <p className="settings__note">
          Credentials are stored locally (<code>.local/tovi/settings.json</code>, gitignored) and
          passed only to the local Brask process. Connect saves the active system and restarts the
          engine so future tool calls use it.
        </p>
      </fieldset>
    </>
  );
}

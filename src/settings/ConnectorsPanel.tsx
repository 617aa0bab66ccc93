import { memo, useId, useRef, useState } from 'react';
import type { Client, ConnectorConfig, ConnectorResourceView, FileSettings } from '../api';
import { REFUSED_URL_MESSAGE, isWebUrl, openExternal } from '../kit';
import {
  A2A_AUTH_METHODS,
  CONNECTOR_PRESETS,
  addConnector,
  argsShown,
  connectorTitle,
  deleteConnector,
  envShown,
  isA2ARow,
  isDriveRow,
  isStdioRow,
  retypeConnector,
  showsBaseUrl,
  textToArgs,
  textToEnv,
  updateConnector,
  updateConnectorParam,
} from './connectors';
import { isMasked, secretSuffix } from './secrets';

type Edit = (fn: (doc: FileSettings) => FileSettings) => void;

export interface ConnectorsPanelProps {
  client: Pick<Client, 'connectorsOAuthStart' | 'connectorsFolders'>;
  doc: FileSettings;
  /** An edit through the draft step. */
  edit: Edit;
}

interface DriveState {
  busy?: boolean;
  error?: string;
  folders?: ConnectorResourceView[];
}

const errorText = (err: unknown): string =>
  err instanceof Error && err.message ? err.message : 'Connect failed';

function ConnectorsPanelView({ client, doc, edit }: ConnectorsPanelProps) {
  const [addType, setAddType] = useState(CONNECTOR_PRESETS[0]!.type);
  const [drive, setDrive] = useState<Record<string, DriveState>>({});
  // Text of the args and env areas as typed, per connector id. It holds only while the rows
  // are the ones this panel's edits produced: a load, Discard or save shows the stored form.
  const typed = useRef<Record<string, { args?: string; env?: string }>>({});
  const produced = useRef(new WeakSet<object>());
  const base = useRef<object | undefined>(undefined);
  const current = doc.connectors;
  if (current && !produced.current.has(current) && current !== base.current) {
    base.current = current;
    typed.current = {};
  }
  const editRows = (fn: (d: FileSettings) => FileSettings) =>
    edit((d) => {
      const next = fn(d);
      if (next.connectors) produced.current.add(next.connectors);
      return next;
    });
  // Rows whose masked token was dropped because the base URL moved to another host.
  const [retype, setRetype] = useState<ReadonlySet<string>>(() => new Set());
  const addId = useId();
  const rows = doc.connectors ?? [];

  const patchDrive = (id: string, patch: DriveState) =>
    setDrive((m) => ({ ...m, [id]: { ...m[id], ...patch } }));

  const update = (row: ConnectorConfig, patch: Partial<ConnectorConfig>) => {
    editRows((d) => updateConnector(d, row.id, patch));
    if (patch.baseUrl !== undefined && isMasked(row.token)) {
      const next = updateConnector(doc, row.id, patch).connectors?.find((c) => c.id === row.id);
      if (next && !next.token) setRetype((s) => new Set(s).add(row.id));
    }
  };
  const setParam = (id: string, key: string, value: string) =>
    editRows((d) => updateConnectorParam(d, id, key, value));

  const connectDrive = async (id: string) => {
    patchDrive(id, { error: undefined, busy: true });
    try {
      const res = await client.connectorsOAuthStart(id);
      const url = typeof res?.authUrl === 'string' ? res.authUrl : '';
      if (url) {
        if (isWebUrl(url)) openExternal(url);
        else patchDrive(id, { error: REFUSED_URL_MESSAGE });
      }
    } catch (err) {
      patchDrive(id, { error: errorText(err) });
    } finally {
      patchDrive(id, { busy: false });
    }
  };

  const pickFolder = async (id: string) => {
    patchDrive(id, { busy: true });
    let folders: ConnectorResourceView[] = [];
    try {
      const got = await client.connectorsFolders(id);
      folders = Array.isArray(got) ? got.filter((f) => f && typeof f.id === 'string') : [];
    } catch {
      // A failed listing shows as an empty folder choice.
    }
    patchDrive(id, { folders, busy: false });
  };

  return (
    <>
      <fieldset className="settings__group">
        <legend>Add a connector</legend>
        <div className="settings__bar">
          <label className="settings__field" htmlFor={addId}>
            <span>Type</span>
            <select id={addId} value={addType} onChange={(e) => setAddType(e.target.value)}>
              {CONNECTOR_PRESETS.map((p) => (
                <option key={p.type} value={p.type}>
                  {p.label}
                </option>
              ))}
            </select>
          </label>
          <button
            type="button"
            className="btn"
            onClick={() => editRows((d) => addConnector(d, addType))}
          >
            + Add connector
          </button>
        </div>
        {rows.length === 0 && (
          <p className="settings__muted">
            No connectors configured yet. Pick a type above and Add.
          </p>
        )}
      </fieldset>

      {rows.map((row) => (
        <ConnectorCard
          key={row.id}
          row={row}
          drive={drive[row.id] ?? {}}
          typed={typed.current[row.id] ?? {}}
          retype={retype.has(row.id)}
          onPatch={(patch) => update(row, patch)}
          onParam={(key, value) => setParam(row.id, key, value)}
          onRetype={(type) => editRows((d) => retypeConnector(d, row.id, type))}
          onTyped={(field, text) => {
            typed.current = {
              ...typed.current,
              [row.id]: { ...typed.current[row.id], [field]: text },
            };
            update(row, field === 'args' ? { args: textToArgs(text) } : { env: textToEnv(text) });
          }}
          onDelete={() => editRows((d) => deleteConnector(d, row.id))}
          onConnect={() => void connectDrive(row.id)}
          onPickFolder={() => void pickFolder(row.id)}
        />
      ))}
    </>
  );
}

/** Re-renders only when its rows change: edits elsewhere keep the list's identity. */
export const ConnectorsPanel = memo(
  ConnectorsPanelView,
  (a, b) => a.client === b.client && a.edit === b.edit && a.doc.connectors === b.doc.connectors,
);

interface CardProps {
  row: ConnectorConfig;
  drive: DriveState;
  typed: { args?: string; env?: string };
  retype: boolean;
  onPatch: (patch: Partial<ConnectorConfig>) => void;
  onParam: (key: string, value: string) => void;
  onRetype: (type: string) => void;
  onTyped: (field: 'args' | 'env', text: string) => void;
  onDelete: () => void;
  onConnect: () => void;
  onPickFolder: () => void;
}

function ConnectorCard({
  row,
  drive,
  typed,
  retype,
  onPatch,
  onParam,
  onRetype,
  onTyped,
  onDelete,
  onConnect,
  onPickFolder,
}: CardProps) {
  const title = connectorTitle(row);
  const params = row.params ?? {};
  const method = params.authMethod || 'bearer';
  const typeValue = row.type ?? 'custom';
  const isDrive = isDriveRow(row);

  return (
    <fieldset className="settings__group settings__connector" data-connector={row.id}>
      <legend>{title}</legend>
      <label className="settings__field">
        <span>Name</span>
        <input value={row.name ?? ''} onChange={(e) => onPatch({ name: e.target.value })} />
      </label>
      <label className="settings__field">
        <span>Type</span>
        <select value={typeValue} onChange={(e) => onRetype(e.target.value)}>
          {!CONNECTOR_PRESETS.some((p) => p.type === typeValue) && (
            <option value={typeValue} disabled>
              {typeValue}
            </option>
          )}
          {CONNECTOR_PRESETS.map((p) => (
            <option key={p.type} value={p.type}>
              {p.label}
            </option>
          ))}
        </select>
      </label>
      {showsBaseUrl(row) && (
        <TextField
          label="Base URL"
          value={row.baseUrl}
          placeholder="https://your-company.atlassian.example.com"
          onChange={(v) => onPatch({ baseUrl: v })}
        />
      )}
      {isA2ARow(row) && (
        <>
          <TextField
            label="Description"
            value={params.description}
            placeholder="optional note"
            onChange={(v) => onParam('description', v)}
          />
          <TextField
            label="Host override"
            value={params.hostOverride}
            placeholder="optional — e.g. https://agent.example.com"
            onChange={(v) => onParam('hostOverride', v)}
          />
          <label className="settings__field">
            <span>Authentication method</span>
            <select value={method} onChange={(e) => onParam('authMethod', e.target.value)}>
              {A2A_AUTH_METHODS.map((m) => (
                <option key={m.value} value={m.value}>
                  {m.label}
                </option>
              ))}
            </select>
          </label>
          {(method === 'api-key' || method === 'query-param') && (
            <TextField
              label={method === 'api-key' ? 'Header name' : 'Query parameter name'}
              value={params.authKey}
              placeholder={method === 'api-key' ? 'x-api-key' : 'key'}
              onChange={(v) => onParam('authKey', v)}
            />
          )}
          <TextField
            label="Push notification URL"
            value={params.pushURL}
            placeholder="optional webhook"
            onChange={(v) => onParam('pushURL', v)}
          />
        </>
      )}
      {isStdioRow(row) && (
        <>
          <TextField
            label="Command"
            value={row.command}
            placeholder="npx"
            onChange={(v) => onPatch({ command: v })}
          />
          <label className="settings__field">
            <span>Args (one per line)</span>
            <textarea
              rows={2}
              spellCheck={false}
              value={argsShown(typed.args, row.args)}
              onChange={(e) => onTyped('args', e.target.value)}
            />
          </label>
          <label className="settings__field">
            <span>Env (KEY=VALUE per line)</span>
            <textarea
              rows={2}
              spellCheck={false}
              value={envShown(typed.env, row.env)}
              onChange={(e) => onTyped('env', e.target.value)}
            />
          </label>
        </>
      )}
      {isDrive && (
        <>
          <div className="settings__field">
            <label>
              <span>OAuth client ID</span>
              <input
                value={params.clientId ?? ''}
                placeholder="optional — leave blank for tovi's built-in client"
                aria-describedby={`${row.id}-client-hint`}
                onChange={(e) => onParam('clientId', e.target.value)}
              />
            </label>
            <p id={`${row.id}-client-hint`} className="settings__hint">
              Leave blank to use tovi&apos;s built-in client, or paste your own client ID to
              override.
            </p>
          </div>
          <div className="settings__field" role="group" aria-label={`Connection of ${title}`}>
            <span>Connection</span>
            <div className="settings__actions">
              <button type="button" className="btn" disabled={drive.busy} onClick={onConnect}>
                Connect (sign in)
              </button>
              <button type="button" className="btn" disabled={drive.busy} onClick={onPickFolder}>
                Pick folder
              </button>
            </div>
            {drive.error && (
              <p className="settings__error" role="alert">
                {drive.error}
              </p>
            )}
            {drive.folders && (
              <label className="settings__field">
                <span>Folder</span>
                <select
                  value={params.folderId ?? ''}
                  onChange={(e) => onParam('folderId', e.target.value)}
                >
                  <option value="">— select a folder —</option>
                  {drive.folders.map((f) => (
                    <option key={f.id} value={f.id}>
                      {f.title}
                    </option>
                  ))}
                </select>
              </label>
            )}
            <p className="settings__note">
              Register an OAuth client with Google / Microsoft and add the redirect URI shown after
              Connect.
            </p>
          </div>
        </>
      )}
      {!isDrive && (
        <label className="settings__field">
          <span>Token / API key{secretSuffix(row.token, retype)}</span>
          <input
            type="password"
            autoComplete="off"
            value={row.token ?? ''}
            placeholder="••••"
            onChange={(e) => onPatch({ token: e.target.value })}
          />
        </label>
      )}
      <label className="settings__check">
        <input
          type="checkbox"
          checked={row.enabled !== false}
          onChange={(e) => onPatch({ enabled: e.target.checked })}
        />
        <span>Enabled</span>
      </label>
      <div className="settings__actions">
        <button
          type="button"
          className="btn btn--ghost"
          aria-label={`Delete ${title}`}
          onClick={onDelete}
        >
          Delete
        </button>
      </div>
    </fieldset>
  );
}

function TextField({
  label,
  value,
  placeholder,
  onChange,
}: {
  label: string;
  value: string | undefined;
  placeholder?: string;
  onChange: (value: string) => void;
}) {
  return (
    <label className="settings__field">
      <span>{label}</span>
      <input
        value={value ?? ''}
        placeholder={placeholder}
        onChange={(e) => onChange(e.target.value)}
      />
    </label>
  );
}

import { memo, useCallback, useEffect, useRef, useState } from 'react';
import type {
  Client,
  FileSettings,
  ModelRegistryEntry,
  ModelType,
  ModelsInstalledResult,
  OCRProgress,
} from '../api';
import {
  activeRef,
  addModel,
  modelStatus,
  normalizeModelRef,
  removeModel,
  retypeModel,
  selectActiveModel,
  statusText,
} from './ocrCatalog';

type Edit = (fn: (doc: FileSettings) => FileSettings) => void;

export interface ModelsPanelProps {
  client: Pick<Client, 'modelsInstalled' | 'modelDownload' | 'modelDelete'>;
  doc: FileSettings;
  edit: Edit;
}

interface Message {
  ok: boolean;
  text: string;
}

interface Download {
  ref: string;
  abort: AbortController;
  progress?: OCRProgress;
}

const errorText = (err: unknown): string =>
  err instanceof Error ? err.message : String(err ?? 'failed');

// Pulls run on past the page that started them (leaving the settings does not abort one).
const inFlight = new WeakMap<object, Set<string>>();
function pullsInFlight(client: object): Set<string> {
  let set = inFlight.get(client);
  if (!set) inFlight.set(client, (set = new Set()));
  return set;
}

const TYPE_OPTIONS: readonly { value: ModelType; label: string }[] = [
  { value: 'ocr', label: 'OCR' },
  { value: 'llm', label: 'LLM' },
];

function ModelsPanelView({ client, doc, edit }: ModelsPanelProps) {
  const [installed, setInstalled] = useState<ModelsInstalledResult | undefined>(undefined);
  const [download, setDownload] = useState<Download | undefined>(undefined);
  // Tested and set in the same tick as the click, so a second click never starts a second pull.
  const downloadRef = useRef<Download | undefined>(undefined);
  const [confirming, setConfirming] = useState<string | undefined>(undefined);
  const [name, setName] = useState('');
  const [url, setUrl] = useState('');
  const [type, setType] = useState<ModelType>('ocr');
  const [message, setMessage] = useState<Message | undefined>(undefined);
  const alive = useRef(true);

  const refresh = useCallback(async (): Promise<boolean> => {
    try {
      const res = await client.modelsInstalled();
      if (alive.current) setInstalled(res);
      return true;
    } catch (err) {
      if (alive.current) setMessage({ ok: false, text: errorText(err) });
      return false;
    }
  }, [client]);

  useEffect(() => {
    alive.current = true;
    client.modelsInstalled().then(
      (res) => alive.current && setInstalled(res),
      () => {
        // No installed state is known: every entry reads "Not installed".
      },
    );
    return () => {
      alive.current = false;
    };
  }, [client]);

  const models = doc.models ?? [];
  const installedList = installed?.models;
  const busy = download !== undefined;

  const onAdd = () => {
    const out = addModel(doc, { name, url, type });
    setMessage({ ok: out.ok, text: out.message });
    if (!out.ok) return;
    const models = out.doc.models;
    edit((d) => ({ ...d, models }));
    setName('');
    setUrl('');
  };

  const onDownload = async (ref: string) => {
    if (downloadRef.current) return;
    // A pull started on an earlier visit of the page may still run: never start it twice.
    const running = pullsInFlight(client);
    if (running.has(ref)) {
      setMessage({ ok: false, text: `${ref} is already downloading.` });
      return;
    }
    running.add(ref);
    const d: Download = { ref, abort: new AbortController() };
    downloadRef.current = d;
    setDownload(d);
    setMessage(undefined);
    try {
      await client.modelDownload(
        ref,
        (p) => {
          if (downloadRef.current !== d) return;
          d.progress = p && typeof p === 'object' ? p : {};
          setDownload({ ...d });
        },
        d.abort.signal,
      );
      if (alive.current) setMessage({ ok: true, text: `${ref} downloaded.` });
      await refresh();
    } catch (err) {
      if (alive.current) {
        setMessage({
          ok: false,
          text: d.abort.signal.aborted ? `${ref} download cancelled.` : errorText(err),
        });
      }
    } finally {
      running.delete(ref);
      downloadRef.current = undefined;
      if (alive.current) setDownload(undefined);
    }
  };

  const onDelete = async (entry: ModelRegistryEntry) => {
    setConfirming(undefined);
    setMessage(undefined);
    try {
      await client.modelDelete(entry.ref);
    } catch (err) {
      if (alive.current) setMessage({ ok: false, text: errorText(err) });
      return;
    }
    edit((d) => removeModel(d, entry.id));
    if (alive.current) setMessage({ ok: true, text: `${entry.ref} removed.` });
    await refresh();
  };

  const preview = url.trim() ? (normalizeModelRef(url) ?? 'invalid URL') : '';

  return (
    <>
      <label className="settings__check">
        <input
          type="checkbox"
          checked={doc.ocr?.enabled === true}
          onChange={(e) => {
            const enabled = e.target.checked;
            edit((d) => ({ ...d, ocr: { ...d.ocr, enabled } }));
          }}
        />
        <span>Enable local OCR (extract text from images &amp; PDFs)</span>
      </label>

      <fieldset className="settings__group">
        <legend>Add a model</legend>
        <div className="settings__bar">
          <label className="settings__field">
            <span>Display name</span>
            <input
              value={name}
              placeholder="e.g. LightOnOCR 2 1B"
              onChange={(e) => setName(e.target.value)}
            />
          </label>
          <label className="settings__field">
            <span>Hugging Face URL or model name</span>
            <input
              value={url}
              placeholder="e.g. org/repo:Q8_0"
              spellCheck={false}
              onChange={(e) => setUrl(e.target.value)}
            />
          </label>
          <label className="settings__field">
            <span>Type</span>
            <select value={type} onChange={(e) => setType(e.target.value as ModelType)}>
              {TYPE_OPTIONS.map((o) => (
                <option key={o.value} value={o.value}>
                  {o.label}
                </option>
              ))}
            </select>
          </label>
          <button type="button" className="btn" onClick={onAdd}>
            Add model
          </button>
        </div>
        {preview && (
          <p className="settings__hint settings__mono" aria-live="polite">
            {preview}
          </p>
        )}
      </fieldset>

      {installed && !installed.available && (
        <p className="settings__banner settings__banner--info">
          Ollama is not bundled in this build — model downloads are unavailable.
        </p>
      )}

      <table className="settings__table settings__models">
        <thead>
          <tr>
            <th scope="col">Active</th>
            <th scope="col">Model</th>
            <th scope="col">Type</th>
            <th scope="col">Status</th>
            <th scope="col">Action</th>
          </tr>
        </thead>
        <tbody>
          {models.length === 0 ? (
            <tr>
              <td colSpan={5}>No models yet — add one above.</td>
            </tr>
          ) : (
            models.map((m) => {
              const active = activeRef(doc, m.type);
              const status = modelStatus(m, {
                downloading: download?.ref,
                progress: download?.progress,
                installed: installedList,
                activeRef: active,
              });
              return (
                <tr key={m.id} data-model={m.ref}>
                  <td>
                    <input
                      type="radio"
                      name={`active-${m.type}-model`}
                      checked={active !== '' && active === m.ref}
                      aria-label={`use ${m.name} as the ${m.type.toUpperCase()} model`}
                      onChange={() => edit((d) => selectActiveModel(d, m.type, m.ref))}
                    />
                  </td>
                  <td>
                    <div>{m.name}</div>
                    <div className="settings__muted settings__mono">{m.ref}</div>
                  </td>
                  <td>
                    <select
                      aria-label={`type of ${m.name}`}
                      value={m.type}
                      onChange={(e) => {
                        const t = e.target.value as ModelType;
                        edit((d) => retypeModel(d, m.id, t));
                      }}
                    >
                      {TYPE_OPTIONS.map((o) => (
                        <option key={o.value} value={o.value}>
                          {o.label}
                        </option>
                      ))}
                    </select>
                  </td>
                  <td>
                    {status.kind === 'downloading' ? (
                      <div className="settings__progress">
                        <progress
                          max={100}
                          value={status.percent}
                          aria-label={`downloading ${m.name}`}
                        />
                        <span>{statusText(status)}</span>
                      </div>
                    ) : (
                      statusText(status)
                    )}
                  </td>
                  <td>
                    <div className="settings__actions">
                      {status.kind === 'downloading' ? (
                        <button
                          type="button"
                          className="btn"
                          onClick={() => download?.abort.abort()}
                        >
                          Cancel
                        </button>
                      ) : status.kind === 'installed' ? (
                        confirming === m.id ? (
                          <>
                            <button
                              type="button"
                              className="btn btn--danger"
                              onClick={() => void onDelete(m)}
                            >
                              Confirm delete
                            </button>
                            <button
                              type="button"
                              className="btn btn--ghost"
                              onClick={() => setConfirming(undefined)}
                            >
                              Keep
                            </button>
                          </>
                        ) : (
                          <button
                            type="button"
                            className="btn btn--ghost"
                            disabled={busy}
                            onClick={() => setConfirming(m.id)}
                          >
                            Delete
                          </button>
                        )
                      ) : (
                        <button
                          type="button"
                          className="btn"
                          disabled={busy}
                          onClick={() => void onDownload(m.ref)}
                        >
                          Download
                        </button>
                      )}
                    </div>
                  </td>
                </tr>
              );
            })
          )}
        </tbody>
      </table>

      {/* Both regions stay mounted: a live region that appears with its text is often not read. */}
      <div
        role="status"
        className={message?.ok ? 'settings__banner settings__banner--ok' : undefined}
      >
        {message?.ok && message.text}
      </div>
      <div
        role="alert"
        className={message && !message.ok ? 'settings__banner settings__banner--error' : undefined}
      >
        {message && !message.ok && message.text}
      </div>
    </>
  );
}

/** Re-renders only for its own blocks of the document: edits elsewhere keep their identity. */
export const ModelsPanel = memo(
  ModelsPanelView,
  (a, b) =>
    a.client === b.client &&
    a.edit === b.edit &&
    a.doc.models === b.doc.models &&
    a.doc.ocr === b.doc.ocr &&
    a.doc.localLlm === b.doc.localLlm,
);

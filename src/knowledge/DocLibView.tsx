import {
  useCallback,
  useEffect,
  useId,
  useRef,
  useState,
  type ChangeEvent,
  type FormEvent,
} from 'react';
import type { Client, DocLibDocument, DocLibSearchHit, DocLibStatus } from '../api';
import { ConfirmDialog, Icon } from '../kit';
import { ActionError, asList, errorText, when } from './viewKit';

export interface DocLibViewProps {
  client: Pick<
    Client,
    'doclibList' | 'doclibUpload' | 'doclibGet' | 'doclibDelete' | 'doclibSearch' | 'doclibStatus'
  >;
}

export const SEARCH_LIMIT = 10;

/** Byte counts as people read them. */
export function formatBytes(n: number): string {
  if (!Number.isFinite(n) || n < 0) return '';
  if (n < 1024) return `${n} B`;
  if (n < 1024 * 1024) return `${(n / 1024).toFixed(1)} KB`;
  return `${(n / (1024 * 1024)).toFixed(1)} MB`;
}

/** Any text the preview answer carries beside the document's fields. */
function previewText(d: DocLibDocument): string {
  for (const key of ['preview', 'text', 'content']) {
    const v = d[key];
    if (typeof v === 'string' && v !== '') return v;
  }
  return '';
}

interface Upload {
  done: number;
  total: number;
  name: string;
}

/** The document library: list, upload, search, preview and delete. */
export function DocLibView({ client }: DocLibViewProps) {
  const [docs, setDocs] = useState<DocLibDocument[] | null>(null);
  const [status, setStatus] = useState<DocLibStatus | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [upload, setUpload] = useState<Upload | null>(null);
  const [uploadErrors, setUploadErrors] = useState<string[]>([]);
  const [uploaded, setUploaded] = useState<string | null>(null);
  const [query, setQuery] = useState('');
  const [hits, setHits] = useState<DocLibSearchHit[] | null>(null);
  const [searching, setSearching] = useState(false);
  const [searchError, setSearchError] = useState<string | null>(null);
  const [preview, setPreview] = useState<DocLibDocument | null>(null);
  const [previewError, setPreviewError] = useState<string | null>(null);
  const [confirm, setConfirm] = useState<DocLibDocument | null>(null);
  const [deleteError, setDeleteError] = useState<string | null>(null);
  const fileRef = useRef<HTMLInputElement>(null);
  const previewGen = useRef(0);
  const ids = { file: useId(), search: useId() };

  const load = useCallback(() => {
    setLoadError(null);
    client.doclibList().then(
      (list) => setDocs(asList<DocLibDocument>(list)),
      (e: unknown) => setLoadError(errorText(e)),
    );
    client.doclibStatus().then(setStatus, () => setStatus(null));
  }, [client]);
  useEffect(load, [load]);

  const onFiles = async (e: ChangeEvent<HTMLInputElement>) => {
    const files = Array.from(e.target.files ?? []);
    e.target.value = '';
    if (files.length === 0) return;
    setUploadErrors([]);
    setUploaded(null);
    const failed: string[] = [];
    let ok = 0;
    // One at a time, so the progress counts files and a failure names its file.
    for (const [i, file] of files.entries()) {
      setUpload({ done: i, total: files.length, name: file.name });
      try {
        const doc = await client.doclibUpload(file);
        ok++;
        setDocs((list) => [doc, ...(list ?? []).filter((d) => d.id !== doc.id)]);
      } catch (err) {
        failed.push(`${file.name}: ${errorText(err)}`);
      }
    }
    setUpload(null);
    setUploadErrors(failed);
    if (ok > 0) setUploaded(ok === 1 ? 'Uploaded 1 document.' : `Uploaded ${ok} documents.`);
  };

  const search = async (e: FormEvent) => {
    e.preventDefault();
    const q = query.trim();
    if (!q) return;
    setSearching(true);
    setSearchError(null);
    try {
      setHits(asList<DocLibSearchHit>(await client.doclibSearch(q, SEARCH_LIMIT)));
    } catch (err) {
      setHits(null);
      setSearchError(errorText(err));
    } finally {
      setSearching(false);
    }
  };

  const open = (id: string) => {
    const gen = ++previewGen.current;
    setPreviewError(null);
    client.doclibGet(id, true).then(
      (d) => gen === previewGen.current && setPreview(d),
      (err: unknown) => gen === previewGen.current && setPreviewError(errorText(err)),
    );
  };

  const remove = async (d: DocLibDocument) => {
    setDeleteError(null);
    try {
      await client.doclibDelete(d.id);
      setDocs((list) => (list ? list.filter((x) => x.id !== d.id) : list));
      if (preview?.id === d.id) setPreview(null);
    } catch (err) {
      setDeleteError(`Could not delete ${d.name}: ${errorText(err)}`);
    }
  };

  return (
    <div className="doclib">
      <section className="kv-card" aria-labelledby="doclib-title">
        <div className="kv-bar">
          <h3 id="doclib-title" className="kv-subtitle">
            Document library
          </h3>
          {status && (
            <span className="kv-row__aside">
              {status.available
                ? `${status.documents} documents · ${status.chunks} chunks · ${status.backend}`
                : 'Search index unavailable'}
            </span>
          )}
        </div>
        <div className="kv-bar">
          <input
            id={ids.file}
            ref={fileRef}
            type="file"
            multiple
            className="visually-hidden"
            tabIndex={-1}
            aria-hidden="true"
            onChange={(e) => void onFiles(e)}
          />
          <button
            type="button"
            className="btn btn--primary"
            disabled={upload !== null}
            onClick={() => fileRef.current?.click()}
          >
            <Icon name="attach" size={14} /> Upload documents
          </button>
          <div aria-live="polite" className="doclib__progress">
            {upload && (
              <>
                <progress
                  value={upload.done}
                  max={upload.total}
                  aria-label={`Uploading ${upload.name}`}
                />
                <span>{`Uploading ${upload.done + 1} of ${upload.total}: ${upload.name}`}</span>
              </>
            )}
            {uploaded && <span role="status">{uploaded}</span>}
          </div>
        </div>
        {uploadErrors.map((m) => (
          <ActionError key={m} message={`Upload failed — ${m}`} />
        ))}
        {loadError && (
          <p className="kv-error" role="alert">
            The library could not be loaded: {loadError}
          </p>
        )}
        <ActionError message={deleteError} />
        {docs === null && !loadError && <p className="view__note">Loading documents…</p>}
        {docs?.length === 0 && <p className="view__note">No documents yet.</p>}
        {docs && docs.length > 0 && (
          <ul className="kv-list" aria-label="Documents">
            {docs.map((d) => (
              <li key={d.id} className={preview?.id === d.id ? 'kv-row is-selected' : 'kv-row'}>
                <button type="button" className="kv-row__main" onClick={() => open(d.id)}>
                  <Icon name="knowledge" size={16} />
                  <span className="kv-row__text">
                    <span className="kv-row__name">{d.name}</span>
                    <span className="kv-row__sub">
                      {`${d.kind} · ${formatBytes(d.bytes)} · ${d.chunks} chunks · ${d.status}`}
                    </span>
                  </span>
                  <span className="kv-row__aside">{when(d.ingestedAt)}</span>
                </button>
                <button
                  type="button"
                  className="btn btn--ghost btn--icon"
                  aria-label={`Delete ${d.name}`}
                  title="Delete"
                  onClick={() => setConfirm(d)}
                >
                  <Icon name="trash" size={16} />
                </button>
              </li>
            ))}
          </ul>
        )}
        <ActionError message={previewError && `Preview failed: ${previewError}`} />
        {preview && (
          <article className="kv-doc" aria-label={`Preview of ${preview.name}`}>
            <h4>{preview.name}</h4>
            <p className="view__note">
              {`${preview.kind} · ${formatBytes(preview.bytes)} · ${preview.chunks} chunks · sha256 ${preview.sha256}`}
            </p>
            {previewText(preview) && <pre className="kv-pre">{previewText(preview)}</pre>}
          </article>
        )}
      </section>

      <section className="kv-card" aria-labelledby="doclib-search-title">
        <h3 id="doclib-search-title" className="kv-subtitle">
          Search the library
        </h3>
        <form className="kv-inline-form" role="search" onSubmit={(e) => void search(e)}>
          <label htmlFor={ids.search} className="field-label">
            Search documents
          </label>
          <input
            id={ids.search}
            type="search"
            className="kv-input"
            value={query}
            onChange={(e) => setQuery(e.target.value)}
          />
          <button type="submit" className="btn" disabled={searching || !query.trim()}>
            <Icon name="search" size={14} /> {searching ? 'Searching…' : 'Search'}
          </button>
        </form>
        <ActionError message={searchError && `Search failed: ${searchError}`} />
        <div aria-live="polite">
          {hits && hits.length === 0 && <p className="view__note">Nothing found.</p>}
          {hits && hits.length > 0 && (
            <ol className="kv-list" aria-label="Search results">
              {hits.map((h, i) => (
                <li key={`${h.docId}-${i}`} className="kv-row">
                  <button type="button" className="kv-row__main" onClick={() => open(h.docId)}>
                    <span className="kv-row__text">
                      <span className="kv-row__name">{h.title || h.docName}</span>
                      <span className="kv-row__sub">{h.body}</span>
                    </span>
                    <span className="kv-row__aside">{h.docName}</span>
                  </button>
                </li>
              ))}
            </ol>
          )}
        </div>
      </section>
      <ConfirmDialog
        open={confirm !== null}
        title="Delete this document?"
        message={confirm ? `${confirm.name} is removed from the library and its search index.` : ''}
        confirmLabel="Delete"
        tone="danger"
        onConfirm={() => confirm && void remove(confirm)}
        onClose={() => setConfirm(null)}
      />
    </div>
  );
}

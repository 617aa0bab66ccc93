import { useEffect, useRef, useState } from 'react';
import type { Client, CodingRunView as RunView } from '../api';
import { ConfirmDialog, Icon } from '../kit';
import { RunDetail } from './RunDetail';
import { applyBulkDelete, blockedReasons, LIST_INTERVAL_MS, phaseWords } from './runs';
import { useCodingRuns } from './useCodingRuns';
import './coding.css';

export interface CodingRunViewProps {
  client: Client;
  /** Starts a run for this project once, at mount (the `coding-run` page parameter). */
  startProjectId?: string;
  /** Opens the run-log drawer on a run. */
  onOpenLog?: (runId: string) => void;
}

const text = (e: unknown) => (e instanceof Error ? e.message : String(e));
const when = (t?: string) => {
  const d = t ? new Date(t) : null;
  return d && !Number.isNaN(d.getTime()) ? d.toLocaleString() : '';
};

/** Coding runs: the list, a run followed live, bulk delete, and a blocked hand-off. */
export function CodingRunView({ client, startProjectId, onOpenLog }: CodingRunViewProps) {
  const list = useCodingRuns(client, LIST_INTERVAL_MS);
  const { refresh } = list;
  const [selected, setSelected] = useState<string | null>(null);
  const [checked, setChecked] = useState<ReadonlySet<string>>(() => new Set());
  const [confirmBulk, setConfirmBulk] = useState(false);
  const [bulkBusy, setBulkBusy] = useState(false);
  const [bulkError, setBulkError] = useState<string | null>(null);
  const [blocked, setBlocked] = useState<RunView | null>(null);
  const [startError, setStartError] = useState<string | null>(null);
  const [starting, setStarting] = useState(false);
  const started = useRef(false);

  useEffect(() => {
    if (!startProjectId || started.current) return;
    started.current = true;
    setStarting(true);
    client.createCodingRun(startProjectId).then(
      (v) => {
        setStarting(false);
        if (v?.runId) {
          setSelected(v.runId);
          refresh();
        } else setBlocked(v);
      },
      (e: unknown) => {
        setStarting(false);
        setStartError(text(e));
      },
    );
  }, [client, refresh, startProjectId]);

  const runs = list.runs ?? [];
  const shownSelected = selected ?? runs[0]?.runId ?? null;

  const toggle = (id: string) =>
    setChecked((s) => {
      const next = new Set(s);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });

  const bulkDelete = async () => {
    const ids = [...checked];
    setBulkBusy(true);
    setBulkError(null);
    try {
      const result = await client.bulkDeleteCodingRuns(ids);
      const outcome = applyBulkDelete(runs, ids, result);
      list.setRuns(() => outcome.runs);
      setChecked(new Set(outcome.failed.map((f) => f.runId)));
      if (outcome.failed.length > 0) {
        setBulkError(
          `Not deleted: ${outcome.failed.map((f) => `${f.runId} (${f.error})`).join(', ')}`,
        );
      }
      if (shownSelected && !outcome.runs.some((r) => r.runId === shownSelected)) setSelected(null);
    } catch (e) {
      setBulkError(`Delete failed: ${text(e)}`);
    } finally {
      setBulkBusy(false);
    }
  };

  const reasons = blockedReasons(blocked);

  return (
    <section className="view coding" aria-labelledby="coding-title">
      <header className="coding__head">
        <h2 id="coding-title" className="view__title">
          Coding runs
        </h2>
        <div className="run__actions">
          {shownSelected && onOpenLog && (
            <button type="button" className="btn" onClick={() => onOpenLog(shownSelected)}>
              <Icon name="terminal" size={14} /> Open run log
            </button>
          )}
          <button type="button" className="btn btn--ghost" onClick={list.refresh}>
            Refresh
          </button>
        </div>
      </header>
      {starting && <p className="view__note">Starting a coding run…</p>}
      {startError && (
        <p className="run__error" role="alert">
          The coding run could not be started: {startError}
        </p>
      )}
      {reasons && (
        <div className="run__blocked" role="alert">
          <p>The coding run is blocked — resolve these first:</p>
          <ul>
            {reasons.map((r, i) => (
              <li key={i}>{r}</li>
            ))}
          </ul>
        </div>
      )}
      {list.error && (
        <p className="run__error" role="alert">
          {list.runs ? 'Refreshing the runs failed' : 'The runs could not be loaded'}: {list.error}
        </p>
      )}
      <div className="coding__split">
        <div className="coding__list">
          <div className="run__actions">
            <button
              type="button"
              className="btn btn--ghost"
              disabled={checked.size === 0 || bulkBusy}
              onClick={() => setConfirmBulk(true)}
            >
              <Icon name="trash" size={14} />{' '}
              {bulkBusy ? 'Deleting…' : `Delete selected (${checked.size})`}
            </button>
          </div>
          {bulkError && (
            <p className="run__error" role="alert">
              {bulkError}
            </p>
          )}
          {list.runs === null && !list.error && <p className="view__note">Loading runs…</p>}
          {list.runs?.length === 0 && <p className="view__note">No coding runs yet.</p>}
          {runs.length > 0 && (
            <ul className="coding__runs" aria-label="Coding runs">
              {runs.map((r) => (
                <li
                  key={r.runId}
                  className={r.runId === shownSelected ? 'coding__run is-selected' : 'coding__run'}
                >
                  <input
                    type="checkbox"
                    checked={checked.has(r.runId)}
                    onChange={() => toggle(r.runId)}
                    aria-label={`Select ${r.runId}`}
                  />
                  <button
                    type="button"
                    className="coding__runmain"
                    aria-pressed={r.runId === shownSelected}
                    onClick={() => setSelected(r.runId)}
                  >
                    <span className="run__mono">{r.runId}</span>
                    <span className="coding__runsub">
                      {`${phaseWords(r.phase)} · ${r.status}`}
                      {r.updatedAt ? ` · ${when(r.updatedAt)}` : ''}
                    </span>
                  </button>
                </li>
              ))}
            </ul>
          )}
        </div>
        <div className="coding__detail">
          {shownSelected ? (
            <RunDetail
              key={shownSelected}
              client={client}
              runId={shownSelected}
              idPrefix="view"
              onChanged={list.refresh}
              onDeleted={(id) => {
                list.setRuns((rs) => rs.filter((r) => r.runId !== id));
                setSelected(null);
              }}
            />
          ) : (
            runs.length > 0 && <p className="view__note">Choose a run to follow it.</p>
          )}
        </div>
      </div>
      <ConfirmDialog
        open={confirmBulk}
        title={`Delete ${checked.size} coding run${checked.size === 1 ? '' : 's'}?`}
        message={`Removed with their journals: ${[...checked].join(', ')}.`}
        confirmLabel="Delete"
        tone="danger"
        onConfirm={() => void bulkDelete()}
        onClose={() => setConfirmBulk(false)}
      />
    </section>
  );
}

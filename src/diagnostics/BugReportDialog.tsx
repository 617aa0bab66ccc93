import { useEffect, useId, useRef, useState } from 'react';
import type { BugReportRequest, Client } from '../api';
import { Dialog } from '../kit';
import { downloadText } from './download';

export interface BugReportDialogProps {
  open: boolean;
  client: Pick<Client, 'createBugReport'>;
  onClose: () => void;
}

const FIELDS = [
  { key: 'summary', label: 'What went wrong?' },
  { key: 'steps', label: 'Steps to reproduce' },
  { key: 'expected', label: 'What you expected' },
  { key: 'actual', label: 'What happened instead' },
] as const;

export function bugReportFileName(reportId: string): string {
  const safe = reportId.replace(/[^A-Za-z0-9._-]+/g, '_') || 'report';
  return `tovi-${safe}.json`;
}

/** Builds a bug report on the bridge (logs redacted there) and downloads it as JSON. */
export function BugReportDialog({ open, client, onClose }: BugReportDialogProps) {
  const [fields, setFields] = useState<
    Required<Pick<BugReportRequest, 'summary' | 'steps' | 'expected' | 'actual'>>
  >({
    summary: '',
    steps: '',
    expected: '',
    actual: '',
  });
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [done, setDone] = useState<string | null>(null);
  const abort = useRef<AbortController | null>(null);
  const baseId = useId();

  useEffect(() => {
    if (!open) return;
    setError(null);
    setDone(null);
  }, [open]);
  useEffect(() => () => abort.current?.abort(), []);

  const create = async () => {
    const ctl = new AbortController();
    abort.current = ctl;
    setBusy(true);
    setError(null);
    setDone(null);
    try {
      const req: BugReportRequest = {};
      for (const f of FIELDS) if (fields[f.key].trim()) req[f.key] = fields[f.key].trim();
      const bundle = await client.createBugReport(req, ctl.signal);
      const name = bugReportFileName(bundle.reportId);
      downloadText(name, JSON.stringify(bundle, null, 2), 'application/json');
      setDone(
        `Saved ${name} (${bundle.stats.includedLogs} log lines, ${bundle.stats.redactionCount} redactions).`,
      );
    } catch (e) {
      if (!ctl.signal.aborted) setError(e instanceof Error ? e.message : String(e));
    } finally {
      if (abort.current === ctl) abort.current = null;
      setBusy(false);
    }
  };

  const close = () => {
    abort.current?.abort();
    onClose();
  };

  return (
    <Dialog
      open={open}
      onClose={close}
      title="Export a bug report"
      closeLabel="Close"
      className="bug-report"
      footer={
        <>
          <button type="button" className="btn" onClick={close}>
            {busy ? 'Cancel' : 'Close'}
          </button>
          <button
            type="button"
            className="btn btn--primary"
            disabled={busy}
            onClick={() => void create()}
          >
            {busy ? 'Preparing…' : 'Download report'}
          </button>
        </>
      }
    >
      <p className="view__note">
        The report holds the recent log lines with secrets redacted by the bridge, and the app and
        engine state. Nothing is sent anywhere: it is saved as a file for you to share.
      </p>
      {FIELDS.map((f) => (
        <div key={f.key} className="bug-report__field">
          <label htmlFor={`${baseId}-${f.key}`} className="field-label">
            {f.label}
          </label>
          <textarea
            id={`${baseId}-${f.key}`}
            className="bug-report__input"
            rows={f.key === 'summary' ? 2 : 3}
            value={fields[f.key]}
            onChange={(e) => setFields((cur) => ({ ...cur, [f.key]: e.target.value }))}
          />
        </div>
      ))}
      <div aria-live="polite">
        {error && (
          <p className="diag__error" role="alert">
            The bug report could not be made: {error}
          </p>
        )}
        {done && <p role="status">{done}</p>}
      </div>
    </Dialog>
  );
}

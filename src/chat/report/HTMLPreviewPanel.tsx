import { useEffect, useMemo, useRef, useState } from 'react';
import { Icon } from '../../kit';
import { REPORT_CSP, withReportPolicy } from './policy';
import { PREVIEW_HEIGHT_MESSAGE } from './theme';
import './report.css';

/** What a report may do: run its own scripts and open pop-ups. Never same-origin. */
export const REPORT_SANDBOX = 'allow-scripts allow-popups';
/** Taller than any sane report; keeps a runaway page from growing the pane without end. */
export const MAX_PREVIEW_HEIGHT = 50_000;
/** Least time between two height changes a frame may cause; faster messages are merged. */
export const HEIGHT_MESSAGE_INTERVAL_MS = 100;
/** How long the new tab's temporary page stays available; loading it takes far less. */
const OPEN_TAB_RELEASE_MS = 60_000;

export interface HTMLPreviewPanelProps {
  html: string;
  title: string;
  onClose?: () => void;
  onSave?: () => void;
}

function escapeHtml(s: string): string {
  return s
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}

/**
 * A host page whose only content is the report in a frame as sandboxed as the
 * panel's own: the report never becomes the tab's top document, and the host
 * itself runs no script.
 */
export function reportHostPage(html: string, title: string): string {
  return (
    '<!doctype html><html><head><meta charset="utf-8">' +
    // The frame's srcdoc document inherits this policy as well as carrying its own.
    `<meta http-equiv="Content-Security-Policy" content="${REPORT_CSP}">` +
    '<meta name="referrer" content="no-referrer">' +
    `<title>${escapeHtml(title)}</title>` +
    '<style>html,body{margin:0;height:100%}iframe{display:block;border:0;width:100%;height:100%}</style>' +
    `</head><body><iframe sandbox="${REPORT_SANDBOX}" referrerpolicy="no-referrer" title="${escapeHtml(title)}" srcdoc="${escapeHtml(withReportPolicy(html))}"></iframe></body></html>`
  );
}

/** The height a frame message asks for, or null when the message is not one. */
export function previewHeightFrom(data: unknown): number | null {
  if (typeof data !== 'object' || data === null) return null;
  const { type, h } = data as { type?: unknown; h?: unknown };
  if (type !== PREVIEW_HEIGHT_MESSAGE || typeof h !== 'number' || !Number.isFinite(h) || h < 0)
    return null;
  return Math.min(Math.ceil(h), MAX_PREVIEW_HEIGHT);
}

export function openReportInNewTab(html: string, title: string): void {
  const url = URL.createObjectURL(new Blob([reportHostPage(html, title)], { type: 'text/html' }));
  window.open(url, '_blank', 'noopener,noreferrer');
  // With no opener there is no load signal to wait for; release it well after.
  setTimeout(() => URL.revokeObjectURL(url), OPEN_TAB_RELEASE_MS);
}

export function HTMLPreviewPanel({ html, title, onClose, onSave }: HTMLPreviewPanelProps) {
  const [reload, setReload] = useState(0);
  const [height, setHeight] = useState<number | null>(null);
  const frame = useRef<HTMLIFrameElement>(null);
  const empty = html === '';

  const srcDoc = useMemo(() => withReportPolicy(html), [html]);

  useEffect(() => {
    // A flood of height messages re-lays the pane out at most once per interval;
    // the last height of each interval wins.
    let next: number | null = null;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const apply = () => {
      timer = undefined;
      if (next === null) return;
      setHeight(next);
      next = null;
      timer = setTimeout(apply, HEIGHT_MESSAGE_INTERVAL_MS);
    };
    const onMessage = (e: MessageEvent) => {
      // Only this panel's own frame may size it.
      const own = frame.current?.contentWindow;
      if (!own || e.source !== own) return;
      const h = previewHeightFrom(e.data);
      if (h === null) return;
      next = h;
      if (timer === undefined) apply();
    };
    window.addEventListener('message', onMessage);
    return () => {
      window.removeEventListener('message', onMessage);
      if (timer !== undefined) clearTimeout(timer);
    };
  }, []);

  return (
    <section className="preview-panel" aria-label={title}>
      <div className="preview-panel__bar">
        <button
          type="button"
          className="btn btn--ghost"
          title="Reload preview"
          onClick={() => {
            setHeight(null);
            setReload((n) => n + 1);
          }}
        >
          <Icon name="regenerate" size={14} /> Refresh
        </button>
        <button
          type="button"
          className="btn btn--ghost"
          title="Open in new tab"
          disabled={empty}
          onClick={() => openReportInNewTab(html, title)}
        >
          <Icon name="arrow-up-right" size={14} /> Open in new tab
        </button>
        {onSave && (
          <button
            type="button"
            className="btn btn--ghost"
            title="Save as dashboard"
            disabled={empty}
            onClick={() => onSave()}
          >
            <Icon name="dashboard" size={14} /> Save
          </button>
        )}
        <span className="preview-panel__spacer" />
        <span className="preview-panel__title">{title}</span>
        {onClose && (
          <button
            type="button"
            className="btn btn--ghost btn--icon"
            aria-label="Close preview"
            title="Close preview"
            onClick={() => onClose()}
          >
            <Icon name="close" size={14} />
          </button>
        )}
      </div>
      <div className="preview-panel__body">
        {empty ? (
          <p className="preview-panel__empty">Preparing preview…</p>
        ) : (
          <iframe
            key={reload}
            ref={frame}
            className="preview-panel__frame"
            title={title}
            srcDoc={srcDoc}
            sandbox={REPORT_SANDBOX}
            referrerPolicy="no-referrer"
            style={height === null ? undefined : { height }}
          />
        )}
      </div>
    </section>
  );
}

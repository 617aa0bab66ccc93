import { useEffect, useRef } from 'react';
import type { FlowRunResult } from '../api';
import { HTMLPreviewPanel, Markdown, injectThemeTokens } from '../chat';

export interface FlowRunResultPanelProps {
  result: FlowRunResult | null | undefined;
  /** The active theme id, injected into the report. */
  theme?: string;
  /** True while a run executes. */
  busy?: boolean;
  onOpenChat?: (chatId: string) => void;
  onClose?: () => void;
}

const NO_REPORT =
  'No report — this run produced no HTML artifact (in demo/offline mode the report is not generated; configure an LLM provider for full output).';

export function runFailedWithoutOutput(result: FlowRunResult): boolean {
  return !result.delivered && /fail/i.test(result.status) && !result.output;
}

/** The latest run of a flow: status, the AI's prose, the report and the way to its chat. */
export function FlowRunResultPanel({
  result,
  theme,
  busy,
  onOpenChat,
  onClose,
}: FlowRunResultPanelProps) {
  const section = useRef<HTMLElement>(null);
  const shown = useRef(result);
  // A result that arrives while the panel is up is brought into view and
  // focused: below a tall canvas it would otherwise land out of sight.
  useEffect(() => {
    if (result === shown.current) return;
    shown.current = result;
    const el = section.current;
    if (!result || !el) return;
    const smooth = !window.matchMedia?.('(prefers-reduced-motion: reduce)').matches;
    el.scrollIntoView?.({ block: 'start', behavior: smooth ? 'smooth' : 'auto' });
    el.focus({ preventScroll: true });
  }, [result]);
  if (!result) {
    if (!busy) return null;
    return (
      <section className="flow-result" aria-label="Run result">
        <p className="flow-result__running">Running…</p>
      </section>
    );
  }
  const chatId = result.chatId;
  return (
    <section ref={section} className="flow-result" aria-label="Run result" tabIndex={-1}>
      <div className="flow-result__head">
        <strong className="flow-result__status">{result.status}</strong>
        {onClose && (
          <button
            type="button"
            className="btn btn--ghost"
            aria-label="Close result"
            onClick={onClose}
          >
            Close
          </button>
        )}
      </div>
      {result.output && (
        <div className="flow-result__output">
          <Markdown text={result.output} />
        </div>
      )}
      {result.reportHtml ? (
        <HTMLPreviewPanel
          html={injectThemeTokens(result.reportHtml, theme ?? '')}
          title="Flow report"
        />
      ) : (
        <p className="flow-result__hint">{NO_REPORT}</p>
      )}
      {chatId && onOpenChat && (
        <button type="button" className="btn" onClick={() => onOpenChat(chatId)}>
          Open in chat
        </button>
      )}
      {runFailedWithoutOutput(result) && (
        <p className="flow-result__failed">Run failed before producing output.</p>
      )}
    </section>
  );
}

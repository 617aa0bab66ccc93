import type { FitGapAnalyzeResult, FitGapClassification } from '../../api';
import './fitgap.css';

export type Tone = 'green' | 'amber' | 'red' | 'blue' | 'gray';

/** Good news first, work to do last. */
const ORDER: readonly { cls: FitGapClassification; label: string }[] = [
  { cls: 'Fit', label: 'Fit' },
  { cls: 'Partial Fit', label: 'Partial' },
  { cls: 'Decision Required', label: 'Decision' },
  { cls: 'Unclear', label: 'Unclear' },
  { cls: 'Gap', label: 'Gap' },
];

export function tone(classification: string): Tone {
  switch (classification) {
    case 'Fit':
      return 'green';
    case 'Partial Fit':
      return 'amber';
    case 'Gap':
      return 'red';
    case 'Decision Required':
      return 'blue';
    default:
      return 'gray';
  }
}

const present = (s: unknown): s is string => typeof s === 'string' && s.trim() !== '';

// The record arrives as JSON text inside a tool result, so only its text is drawn:
// a null row or an object where text belongs must not take the transcript down.
const text = (v: unknown): string => (typeof v === 'string' ? v : '');
const isRecord = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

const questionsOf = (v: unknown): string[] =>
  Array.isArray(v) ? v.filter((q): q is string => typeof q === 'string') : [];

export function FitGapMatrix({ result }: { result: FitGapAnalyzeResult }) {
  const report = result.report;
  const rows = Array.isArray(report?.fitGapMatrix) ? report.fitGapMatrix.filter(isRecord) : [];
  if (rows.length === 0)
    return <p className="fitgap fitgap--empty">No fit-gap rows were produced.</p>;
  const texts = new Map<string, string>();
  for (const r of Array.isArray(report.requirements) ? report.requirements : [])
    if (isRecord(r)) texts.set(text(r.id), text(r.text));
  const counts = new Map<string, number>();
  for (const r of rows) counts.set(r.classification, (counts.get(r.classification) ?? 0) + 1);
  return (
    <div className="fitgap">
      <p className="fitgap__meta">
        Run {text(report.runId)}
        {text(report.scope) ? ` · scope ${report.scope}` : ''} · {rows.length} row(s)
      </p>
      <ul className="fitgap__summary" aria-label="Fit-gap summary">
        {ORDER.filter((o) => (counts.get(o.cls) ?? 0) > 0).map((o) => (
          <li key={o.cls} className={`chip chip--${tone(o.cls)}`}>
            {o.label}: {counts.get(o.cls)}
          </li>
        ))}
      </ul>
      <ol className="fitgap__rows">
        {rows.map((r, i) => (
          <li key={r.id || i} className="fitgap__row">
            <div className="fitgap__head">
              <span className={`chip chip--${tone(r.classification)}`}>
                {text(r.classification)}
              </span>
              <span className="fitgap__req">
                {texts.get(text(r.requirementId)) ?? text(r.requirementId)}
              </span>
            </div>
            {present(r.sourceBehavior) && (
              <p>
                <strong>Source:</strong> {r.sourceBehavior}
              </p>
            )}
            {present(r.targetCapability) && (
              <p>
                <strong>Target:</strong> {r.targetCapability}
              </p>
            )}
            {present(r.rationale) && <p className="fitgap__rationale">{r.rationale}</p>}
            {present(r.recommendation) && (
              <p>
                <strong>Recommendation:</strong> {r.recommendation}
              </p>
            )}
            {questionsOf(r.validationQuestions).length > 0 && (
              <ul className="fitgap__questions">
                {questionsOf(r.validationQuestions).map((q, qi) => (
                  <li key={qi}>{q}</li>
                ))}
              </ul>
            )}
            {present(r.confidence?.level) && (
              <p className="fitgap__confidence">confidence: {r.confidence.level}</p>
            )}
          </li>
        ))}
      </ol>
    </div>
  );
}

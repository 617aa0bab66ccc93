import type { FitGapAnalyzeResult } from '../../api';
import { FitGapMatrix } from '../fitgap/FitGapMatrix';
import { breakLongRuns } from '../markdown';

function parseFitGap(raw: string): FitGapAnalyzeResult | null {
  try {
    const v: unknown = JSON.parse(raw);
    if (typeof v !== 'object' || v === null) return null;
    const report = (v as { report?: unknown }).report;
    return typeof report === 'object' && report !== null && !Array.isArray(report)
      ? (v as FitGapAnalyzeResult)
      : null;
  } catch {
    return null;
  }
}

/** A fit-gap result as a matrix; anything that is not a report stays visible as text. */
export function FitGapResultPreview({ raw }: { raw: string }) {
  const result = parseFitGap(raw);
  return result ? (
    <FitGapMatrix result={result} />
  ) : (
    <pre className="tool-card__result">{breakLongRuns(raw)}</pre>
  );
}

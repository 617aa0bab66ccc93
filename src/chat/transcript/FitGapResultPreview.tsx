import type { FitGapAnalyzeResult } from '../../api';
import { OnDemand } from '../../kit';
import { lazyPart } from '../../kit/lazyPart';
import { breakLongRuns } from '../markdown';

// Drawn only when a fit-gap card is opened; the card preloads it on hover and focus.
const FitGapMatrix = lazyPart(() => import('../fitgap/FitGapMatrix').then((m) => m.FitGapMatrix));
export const preloadFitGapMatrix = FitGapMatrix.preload;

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
    <OnDemand label="Fit-gap matrix">
      <FitGapMatrix result={result} />
    </OnDemand>
  ) : (
    <pre className="tool-card__result">{breakLongRuns(raw)}</pre>
  );
}

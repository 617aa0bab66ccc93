import { formatContextLabel } from '../../contextTokens';

export type RingState = 'ok' | 'warn' | 'full';

/** Colour state from the fill before clamping; the thresholds are strict. */
export function ringState(pct: number): RingState {
  if (pct > 0.9) return 'full';
  if (pct > 0.7) return 'warn';
  return 'ok';
}

/** 3,200 → "3.2k", 124,000 → "124k", 1,000 → "1k", 999 → "999". */
export function compactTokens(n: number): string {
  if (!Number.isFinite(n) || n <= 0) return '0';
  if (n < 1000) return String(Math.round(n));
  const k = n / 1000;
  const text = k < 10 ? k.toFixed(1) : String(Math.round(k));
  return `${text.replace(/\.0$/, '')}k`;
}

export interface ChipTexts {
  label: string;
  fill: number;
  ratio: number;
  summary: string;
  tooltip: string;
}

let grouping: Intl.NumberFormat | null = null;
/** One formatter for the page: building one per call costs more than the formatting itself. */
const digits = () => (grouping ??= new Intl.NumberFormat());

export function chipTexts(
  tokens: number,
  window: number,
  calibrated: boolean,
  usage?: { prompt: number; completion: number; total: number },
): ChipTexts | null {
  if (!Number.isFinite(window) || window <= 0) return null;
  const ratio = tokens / window;
  const label = formatContextLabel(ratio);
  const fmt = (n: number) => digits().format(Math.round(n));
  const summary = `${fmt(tokens)} / ${fmt(window)} (${label})${calibrated ? '' : ' · estimate'}`;
  const tooltip = usage
    ? `${summary} · used: ${compactTokens(usage.prompt)} in, ${compactTokens(usage.completion)} out`
    : summary;
  return { label, fill: Math.min(ratio, 1), ratio, summary, tooltip };
}

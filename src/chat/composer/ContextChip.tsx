import { chipTexts, ringState } from './contextGauge';

export interface ContextChipUsage {
  prompt: number;
  completion: number;
  total: number;
}

export interface ContextChipProps {
  tokens: number;
  window: number;
  modelId: string;
  calibrated?: boolean;
  usage?: ContextChipUsage;
  onClick?: () => void;
  disabled?: boolean;
}

const R = 10;
const CIRC = 2 * Math.PI * R;

export function ContextRing({ pct, size = 14 }: { pct: number; size?: number }) {
  if (!Number.isFinite(pct) || pct < 0) return null;
  const state = ringState(pct);
  // To a tenth of a unit (under a tenth of a pixel at this size): a streaming reply moves the
  // fill a little with every delta, and a dash that did not visibly change is not redrawn.
  const filled = Math.round(Math.min(pct, 1) * CIRC * 10) / 10;
  return (
    <svg
      className={`context-ring context-ring--${state}`}
      data-state={state}
      width={size}
      height={size}
      viewBox="0 0 24 24"
      aria-hidden="true"
    >
      <circle
        cx="12"
        cy="12"
        r={R}
        fill="none"
        stroke="currentColor"
        strokeOpacity={0.2}
        strokeWidth={2.5}
      />
      <circle
        className="context-ring__arc"
        cx="12"
        cy="12"
        r={R}
        fill="none"
        stroke="currentColor"
        strokeWidth={2.5}
        strokeLinecap="round"
        strokeDasharray={`${filled} ${CIRC - filled}`}
        transform="rotate(-90 12 12)"
      />
    </svg>
  );
}

/** How full the context window would be if the draft were sent now; a click compacts. */
export function ContextChip({
  tokens,
  window,
  modelId,
  calibrated = false,
  usage,
  onClick,
  disabled,
}: ContextChipProps) {
  const t = chipTexts(tokens, window, calibrated, usage);
  if (!t) return null;
  return (
    <button
      type="button"
      className="chip chip--ghost context-chip"
      aria-label={t.summary}
      title={t.tooltip}
      data-model={modelId}
      disabled={disabled}
      onClick={() => onClick?.()}
    >
      <ContextRing pct={t.fill} />
      <span>{t.label}</span>
    </button>
  );
}

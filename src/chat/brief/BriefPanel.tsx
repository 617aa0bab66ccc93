import { useEffect, useState } from 'react';
import type {
  BriefPhase,
  BriefSession,
  Client,
  CodingHandoffMode,
  CodingHandoffOverride,
  CodingRunView,
} from '../../api';
import { PromptDialog } from '../../kit';

export interface BriefPanelProps {
  client: Pick<Client, 'getBriefState' | 'startBrief' | 'createCodingRun'>;
  projectId: string;
  refreshKey: string;
  onCodingRunActive?: (view: CodingRunView) => void;
}

export const BRIEF_PHASES: readonly { phase: BriefPhase; label: string }[] = [
  { phase: 'discovery', label: 'Discovery' },
  { phase: 'requirements', label: 'Requirements' },
  { phase: 'acceptance', label: 'Acceptance' },
  { phase: 'design-ready', label: 'Design-ready' },
  { phase: 'implementation', label: 'Implementation' },
];

export type PhaseMark = 'done' | 'active' | 'none';

/** Phases before the current one are done; an unknown phase marks nothing. */
export function phaseMarks(current: string): PhaseMark[] {
  const at = BRIEF_PHASES.findIndex((p) => p.phase === current);
  return BRIEF_PHASES.map((_, i) =>
    at < 0 ? 'none' : i < at ? 'done' : i === at ? 'active' : 'none',
  );
}

const message = (e: unknown) => (e instanceof Error ? e.message : String(e));

/** Where the project's build brief stands, and its hand-off to a coding run. */
export function BriefPanel({ client, projectId, refreshKey, onCodingRunActive }: BriefPanelProps) {
  const [brief, setBrief] = useState<BriefSession | null>(null);
  const [noBrief, setNoBrief] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [starting, setStarting] = useState(false);
  const [result, setResult] = useState<CodingRunView | null>(null);
  const [handingOff, setHandingOff] = useState(false);
  const [blockedMode, setBlockedMode] = useState<CodingHandoffMode | null>(null);
  const [overrideOpen, setOverrideOpen] = useState(false);

  useEffect(() => {
    let live = true;
    setError(null);
    client.getBriefState(projectId).then(
      (b) => {
        if (!live) return;
        setBrief(b);
        setNoBrief(false);
      },
      () => {
        if (!live) return;
        setBrief(null);
        setNoBrief(true);
      },
    );
    return () => {
      live = false;
    };
  }, [client, projectId, refreshKey]);

  const start = async () => {
    setStarting(true);
    setError(null);
    try {
      setBrief(await client.startBrief({ projectId }));
      setNoBrief(false);
    } catch (e) {
      setError(message(e));
    } finally {
      setStarting(false);
    }
  };

  const handOff = async (mode: CodingHandoffMode, override?: CodingHandoffOverride) => {
    setHandingOff(true);
    setError(null);
    try {
      const view = await client.createCodingRun(projectId, mode, override);
      setResult(view);
      setBlockedMode(view.runId ? null : mode);
      if (view.runId) onCodingRunActive?.(view);
    } catch (e) {
      setError(message(e));
    } finally {
      setHandingOff(false);
    }
  };

  const blocking = result && !result.runId ? (result.readiness?.blocking ?? []) : [];
  const marks = brief ? phaseMarks(brief.phase) : [];

  return (
    <section className="brief-panel" aria-label="Build brief">
      {error && (
        <p className="brief-panel__error" role="alert">
          {error}
        </p>
      )}
      {!brief && noBrief && (
        <div className="brief-panel__start">
          <p>
            Start a Build Brief to drive the specification toward completeness through guided,
            spec-driven development.
          </p>
          <button
            type="button"
            className="btn btn--primary"
            disabled={starting}
            onClick={() => void start()}
          >
            Start Brief
          </button>
        </div>
      )}
      {brief && (
        <>
          <ol className="brief-panel__phases" aria-label="Brief phases">
            {BRIEF_PHASES.map((p, i) => (
              <li
                key={p.phase}
                className={`brief-phase brief-phase--${marks[i]}`}
                aria-current={marks[i] === 'active' ? 'step' : undefined}
              >
                {i + 1} {p.label}
                {i < BRIEF_PHASES.length - 1 ? ' →' : ''}
              </li>
            ))}
          </ol>
          {brief.phase === 'design-ready' && (
            <p className="brief-panel__banner" role="status">
              Specification complete — ready for design generation.
            </p>
          )}
          {brief.phase === 'implementation' && (
            <div className="brief-panel__handoff">
              <button
                type="button"
                className="btn btn--primary"
                disabled={handingOff}
                onClick={() => void handOff('spec-first')}
              >
                {handingOff ? 'Handing off…' : 'Build locally'}
              </button>
              <button
                type="button"
                className="btn"
                disabled={handingOff}
                onClick={() => void handOff('apply')}
              >
                Send directly to system
              </button>
            </div>
          )}
        </>
      )}
      {result?.runId && (
        <p className="brief-panel__status" role="status">
          Coding run {result.runId} created — phase {result.phase}.
        </p>
      )}
      {blocking.length > 0 && (
        <div className="brief-panel__blocked">
          <ul>
            <li>Not ready to hand off — resolve these first:</li>
            {blocking.map((b, i) => (
              <li key={i}>{b}</li>
            ))}
          </ul>
          {blockedMode === 'spec-first' && (
            <button
              type="button"
              className="btn btn--danger"
              disabled={handingOff}
              onClick={() => setOverrideOpen(true)}
            >
              {handingOff ? 'Overriding…' : 'Override & proceed'}
            </button>
          )}
        </div>
      )}
      <PromptDialog
        open={overrideOpen}
        title="Override the spec-first handoff gate?"
        message="This proceeds past overridable readiness reasons (e.g. a clean-core critic rejection) to build locally. Enter a rationale — it is recorded on the run."
        label="Override rationale"
        placeholder="Why this override is acceptable…"
        confirmLabel="Override & proceed"
        onConfirm={(why) =>
          void handOff('spec-first', { override: true, overrideReason: why, actor: 'operator' })
        }
        onClose={() => setOverrideOpen(false)}
      />
    </section>
  );
}

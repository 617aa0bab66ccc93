import { useId } from 'react';
import type { EngineStateView, PersonaSummary, ReadinessCheck, ReadinessResponse } from '../api';
import { Icon, usePopoverMenu, type IconName } from '../kit';
import { engineLabel } from './boot';

export type ReadinessState =
  | { status: 'unknown' }
  | { status: 'probing'; last?: ReadinessResponse }
  | { status: 'done'; result: ReadinessResponse }
  // A failed probe keeps the last good answer on screen, beside the error.
  | { status: 'failed'; message: string; last?: ReadinessResponse };

export interface StatusControlsProps {
  engine: EngineStateView | null;
  readiness: ReadinessState;
  persona?: PersonaSummary;
  onProbe: () => void;
  /** Opens the settings, at a section when given. */
  onOpenSettings: (section?: 'providers' | 'sap') => void;
}

function tone(status: string | undefined): 'ok' | 'warn' | 'bad' | 'idle' {
  switch (status) {
    case 'ready':
    case 'ok':
      return 'ok';
    case 'warn':
    case 'warning':
    case 'restarting':
    case 'cold':
      return 'warn';
    case 'error':
    case 'fail':
    case 'failed':
    case 'unavailable':
    case 'stopped':
      return 'bad';
    default:
      return 'idle';
  }
}

const TONE_ICON: Record<ReturnType<typeof tone>, IconName> = {
  ok: 'check',
  warn: 'warning',
  bad: 'error',
  idle: 'info',
};

/** Engine state, readiness and the active persona's safety, at the top bar's right. */
export function StatusControls({
  engine,
  readiness,
  persona,
  onProbe,
  onOpenSettings,
}: StatusControlsProps) {
  const engineTone = tone(engine?.state);
  return (
    <div className="status-controls">
      <span
        className={`chip chip--${engineTone}`}
        role="status"
        aria-live="polite"
        title={engine?.startupError}
      >
        <span className="chip__dot" aria-hidden="true" />
        {`Brask: ${engineLabel(engine?.state)}`}
      </span>
      <ReadinessButton readiness={readiness} onProbe={onProbe} onOpenSettings={onOpenSettings} />
      {persona && (
        <span
          className={`chip ${persona.readOnly ? 'chip--ok' : persona.guardedWrite ? 'chip--warn' : 'chip--idle'}`}
          title={persona.description}
        >
          <Icon name={persona.readOnly ? 'inspect' : 'edit'} size={14} />
          <span>{persona.displayName}</span>
          {persona.safetyLabel && <span className="chip__aside">{persona.safetyLabel}</span>}
        </span>
      )}
    </div>
  );
}

function summarizeResult(result: ReadinessResponse): {
  text: string;
  tone: ReturnType<typeof tone>;
} {
  const problems = (result.checks ?? []).filter((c) => tone(c.status) !== 'ok').length;
  const t = tone(result.overall);
  if (t === 'ok' && problems === 0) return { text: 'Ready', tone: 'ok' };
  return {
    text: problems > 0 ? `${problems} to fix` : result.message || 'Not ready',
    tone: t === 'ok' ? 'warn' : t,
  };
}

function summary(readiness: ReadinessState): { text: string; tone: ReturnType<typeof tone> } {
  switch (readiness.status) {
    case 'unknown':
      return { text: 'Checking…', tone: 'idle' };
    case 'probing':
      return { text: 'Checking…', tone: 'idle' };
    case 'failed':
      return readiness.last
        ? summarizeResult(readiness.last)
        : { text: 'Readiness unknown', tone: 'warn' };
    case 'done':
      return summarizeResult(readiness.result);
    default: {
      const never: never = readiness;
      return never;
    }
  }
}

function ReadinessButton({
  readiness,
  onProbe,
  onOpenSettings,
}: Pick<StatusControlsProps, 'readiness' | 'onProbe' | 'onOpenSettings'>) {
  const { open, toggle, close, triggerRef, popoverRef } = usePopoverMenu({ preferAlign: 'end' });
  const headingId = useId();
  const { text, tone: t } = summary(readiness);
  const result =
    readiness.status === 'done'
      ? readiness.result
      : readiness.status === 'probing' || readiness.status === 'failed'
        ? readiness.last
        : undefined;

  const act = (check: ReadinessCheck) => {
    close();
    if (check.action === 'retry') onProbe();
    else if (check.action === 'select-system') onOpenSettings('sap');
    else if (check.action === 'open-settings')
      onOpenSettings(check.id === 'sap' ? 'sap' : 'providers');
  };

  return (
    <>
      <button
        ref={triggerRef}
        type="button"
        className={`chip chip--button chip--${t}`}
        aria-haspopup="dialog"
        aria-expanded={open}
        aria-label={`Readiness: ${text}`}
        onClick={toggle}
      >
        <Icon name={TONE_ICON[t]} size={14} />
        <span>{text}</span>
      </button>
      {open && (
        <div
          ref={popoverRef}
          className="popover readiness"
          role="dialog"
          aria-labelledby={headingId}
        >
          <h2 id={headingId} className="popover__title">
            Readiness
          </h2>
          {readiness.status === 'failed' && <p className="readiness__error">{readiness.message}</p>}
          {result?.message && <p className="readiness__message">{result.message}</p>}
          <ul className="readiness__checks">
            {(result?.checks ?? []).map((c) => (
              <li key={c.id} className={`readiness__check readiness__check--${tone(c.status)}`}>
                <Icon name={TONE_ICON[tone(c.status)]} size={14} />
                <div>
                  <div className="readiness__label">
                    {c.label} <span className="readiness__status">({c.status})</span>
                  </div>
                  <div className="readiness__detail">{c.message}</div>
                </div>
                {c.action && (
                  <button type="button" className="btn btn--ghost" onClick={() => act(c)}>
                    {c.action === 'retry'
                      ? 'Retry'
                      : c.action === 'select-system'
                        ? 'Select system'
                        : 'Open settings'}
                  </button>
                )}
              </li>
            ))}
          </ul>
          <button
            type="button"
            className="btn"
            onClick={() => {
              close();
              onProbe();
            }}
          >
            <Icon name="checking" size={14} />
            Check again
          </button>
        </div>
      )}
    </>
  );
}

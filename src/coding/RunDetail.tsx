import { useId, useState, type FormEvent } from 'react';
import type { Client, CodingRunView } from '../api';
import { ConfirmDialog } from '../kit';
import { phaseWords, runEnded } from './runs';
import { useRunFollow, type FollowClient } from './useRunFollow';

export type RunControlClient = FollowClient &
  Pick<Client, 'approveCodingRun' | 'respondCodingRun' | 'cancelCodingRun' | 'deleteCodingRun'>;

export interface RunDetailProps {
  client: RunControlClient;
  runId: string;
  /** Id prefix of the headings, so a view and the drawer can show runs side by side. */
  idPrefix: string;
  onDeleted?: (runId: string) => void;
  /** A control call changed the run (the list may refresh). */
  onChanged?: () => void;
}

const text = (e: unknown) => (e instanceof Error ? e.message : String(e));
const time = (t?: string) => {
  if (!t) return '';
  const d = new Date(t);
  return Number.isNaN(d.getTime()) ? t : d.toLocaleTimeString();
};

type Busy = null | 'approve' | 'reject' | 'steer' | 'cancel' | 'delete';

/** One run: its state, approval, steering, activity and live console. */
export function RunDetail({ client, runId, idPrefix, onDeleted, onChanged }: RunDetailProps) {
  const { view, error, events, output, snapshot, setView } = useRunFollow(client, runId);
  const [busy, setBusy] = useState<Busy>(null);
  const [controlError, setControlError] = useState<string | null>(null);
  const [steer, setSteer] = useState('');
  const [confirm, setConfirm] = useState<null | 'cancel' | 'delete'>(null);
  const steerId = useId();
  const head = `${idPrefix}-run-title`;

  const control = async (what: Exclude<Busy, null>, call: () => Promise<CodingRunView | void>) => {
    setBusy(what);
    setControlError(null);
    try {
      const v = await call();
      if (v) setView(v);
      onChanged?.();
      return true;
    } catch (e) {
      setControlError(
        `${what === 'steer' ? 'Steering' : what[0]!.toUpperCase() + what.slice(1)} failed: ${text(e)}`,
      );
      return false;
    } finally {
      setBusy(null);
    }
  };

  const pending = view?.pendingApproval;
  const approve = (yes: boolean) =>
    pending &&
    void control(yes ? 'approve' : 'reject', () =>
      client.approveCodingRun(runId, {
        requestId: pending.requestId,
        digest: pending.digest,
        approve: yes,
        actor: 'operator',
      }),
    );

  const sendSteer = async (e: FormEvent) => {
    e.preventDefault();
    const t = steer.trim();
    if (!t) return;
    const ok = await control('steer', () =>
      client.respondCodingRun(runId, {
        ...(pending ? { requestId: pending.requestId } : {}),
        text: t,
        actor: 'operator',
      }),
    );
    if (ok) setSteer('');
  };

  const remove = async () => {
    const ok = await control('delete', async () => {
      await client.deleteCodingRun(runId);
    });
    if (ok) onDeleted?.(runId);
  };

  const ended = view ? runEnded(view.phase, view.status) : false;
  const blocking = Array.isArray(view?.readiness?.blocking) ? view.readiness.blocking : [];
  const phase = view?.phase ?? snapshot?.phase ?? '';

  return (
    <article className="run" aria-labelledby={head}>
      <header className="run__head">
        <h3 id={head} className="run__title">
          Run <span className="run__mono">{runId}</span>
        </h3>
        <p className="run__state" role="status" aria-live="polite">
          {view || snapshot ? (
            <>
              <span className={`run__badge run__badge--${view?.status ?? 'unknown'}`}>
                {view?.status ?? '…'}
              </span>{' '}
              Phase: <strong>{phaseWords(phase)}</strong>
              {ended ? ' — this run has ended.' : ''}
            </>
          ) : error ? null : (
            'Loading the run…'
          )}
        </p>
      </header>
      {error && (
        <p className="run__error" role="alert">
          The run could not be read: {error}
        </p>
      )}
      {blocking.length > 0 && (
        <div className="run__blocked" role="alert">
          <p>Blocked — resolve these first:</p>
          <ul>
            {blocking.map((b, i) => (
              <li key={i}>{b}</li>
            ))}
          </ul>
        </div>
      )}
      {pending && !ended && (
        <section className="run__approval" aria-label="Approval requested">
          <p>
            The run asks to approve its <strong>{pending.kind}</strong>{' '}
            <span className="run__mono">({pending.digest})</span>.
          </p>
          {view?.plan && (
            <ul className="run__plan" aria-label="Plan">
              {(Array.isArray(view.plan.objects) ? view.plan.objects : []).map((o, i) => {
                const obj = (o ?? {}) as Record<string, unknown>;
                return (
                  <li key={i}>
                    <span className="run__mono">{String(obj.name ?? '')}</span>{' '}
                    {String(obj.type ?? '')} {obj.package ? `in ${String(obj.package)}` : ''}
                  </li>
                );
              })}
            </ul>
          )}
          <div className="run__actions">
            <button
              type="button"
              className="btn btn--primary"
              disabled={busy !== null}
              onClick={() => approve(true)}
            >
              {busy === 'approve' ? 'Approving…' : 'Approve'}
            </button>
            <button
              type="button"
              className="btn"
              disabled={busy !== null}
              onClick={() => approve(false)}
            >
              Reject
            </button>
          </div>
        </section>
      )}
      {!ended && view && (
        <form className="run__steer" onSubmit={(e) => void sendSteer(e)}>
          <label htmlFor={steerId} className="field-label">
            Steer the run
          </label>
          <div className="run__actions">
            <input
              id={steerId}
              className="run__input"
              value={steer}
              placeholder="An instruction for the coding agent"
              onChange={(e) => setSteer(e.target.value)}
            />
            <button type="submit" className="btn" disabled={busy !== null || !steer.trim()}>
              {busy === 'steer' ? 'Sending…' : 'Send'}
            </button>
          </div>
        </form>
      )}
      <div className="run__actions">
        {!ended && view && (
          <button
            type="button"
            className="btn"
            disabled={busy !== null}
            onClick={() => setConfirm('cancel')}
          >
            {busy === 'cancel' ? 'Cancelling…' : 'Cancel run'}
          </button>
        )}
        <button
          type="button"
          className="btn btn--ghost"
          disabled={busy !== null}
          onClick={() => setConfirm('delete')}
        >
          {busy === 'delete' ? 'Deleting…' : 'Delete run'}
        </button>
      </div>
      {controlError && (
        <p className="run__error" role="alert">
          {controlError}
        </p>
      )}
      <section className="run__section" aria-labelledby={`${idPrefix}-activity`}>
        <h4 id={`${idPrefix}-activity`} className="run__subtitle">
          Activity
        </h4>
        {events.length === 0 ? (
          <p className="view__note">No activity yet.</p>
        ) : (
          <ol className="run__events">
            {events.map((ev) => (
              <li key={ev.seq}>
                <span className="run__time">{time(ev.occurredAt)}</span>{' '}
                <span className="run__mono">{ev.kind}</span>
                {ev.transition ? ` (${ev.transition})` : ''} → {phaseWords(ev.phase)}
              </li>
            ))}
          </ol>
        )}
      </section>
      <section className="run__section" aria-labelledby={`${idPrefix}-console`}>
        <h4 id={`${idPrefix}-console`} className="run__subtitle">
          Console
        </h4>
        <div
          className="run__console"
          role="log"
          aria-labelledby={`${idPrefix}-console`}
          tabIndex={0}
        >
          {output.length === 0 ? (
            <span className="run__quiet">No output yet.</span>
          ) : (
            output.map((l) => (
              <div key={l.seq} className={`run__line run__line--${l.stream}`}>
                <span className="run__stream">{l.stream}</span> {l.text}
              </div>
            ))
          )}
        </div>
      </section>
      <ConfirmDialog
        open={confirm !== null}
        title={confirm === 'delete' ? 'Delete this run?' : 'Cancel this run?'}
        message={
          confirm === 'delete'
            ? `Run ${runId} and its journal are removed.`
            : `Run ${runId} stops where it is; work already applied stays.`
        }
        confirmLabel={confirm === 'delete' ? 'Delete' : 'Cancel run'}
        cancelLabel={confirm === 'delete' ? 'Keep' : 'Keep running'}
        tone={confirm === 'delete' ? 'danger' : 'default'}
        onConfirm={() =>
          confirm === 'delete'
            ? void remove()
            : void control('cancel', () => client.cancelCodingRun(runId))
        }
        onClose={() => setConfirm(null)}
      />
    </article>
  );
}

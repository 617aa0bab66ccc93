import { useEffect, useId, useState, type FormEvent } from 'react';
import type { CallRequest, CallResponse, Client, JsonObject } from '../api';
import { newRequestID } from '../chatTree';
import { CopyButton } from '../kit';
import './diagnostics.css';

export interface DeveloperViewProps {
  client: Pick<Client, 'call' | 'getTools'>;
  /** The scopes the active persona offers, first is the default. */
  scopes?: string[];
}

export type ParsedArgs = { ok: true; value: JsonObject | undefined } | { ok: false; error: string };

/** The arguments field: empty means none; anything else must be one JSON object. */
export function parseArguments(text: string): ParsedArgs {
  const t = text.trim();
  if (t === '') return { ok: true, value: undefined };
  let v: unknown;
  try {
    v = JSON.parse(t);
  } catch (e) {
    return {
      ok: false,
      error: `Arguments are not valid JSON: ${e instanceof Error ? e.message : String(e)}`,
    };
  }
  if (typeof v !== 'object' || v === null || Array.isArray(v))
    return { ok: false, error: 'Arguments must be one JSON object, such as {"name": "ZCL_DEMO"}.' };
  return { ok: true, value: v as JsonObject };
}

const pretty = (v: unknown) => JSON.stringify(v, null, 2);

/** The developer cockpit: one raw orchestrator call, with the request and the answer as JSON. */
export function DeveloperView({ client, scopes }: DeveloperViewProps) {
  const [scope, setScope] = useState(scopes?.[0] ?? '');
  const [tool, setTool] = useState('');
  const [args, setArgs] = useState('');
  const [tools, setTools] = useState<string[]>([]);
  const [argsError, setArgsError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [sent, setSent] = useState<CallRequest | null>(null);
  const [answer, setAnswer] = useState<CallResponse | null>(null);
  const [callError, setCallError] = useState<string | null>(null);
  const ids = { scope: useId(), tool: useId(), args: useId(), tools: useId() };

  // The tools the scope allows, offered as suggestions; a failure only loses the hints.
  useEffect(() => {
    const s = scope.trim();
    if (!s) {
      setTools([]);
      return;
    }
    let live = true;
    const timer = setTimeout(() => {
      client.getTools(s).then(
        (v) => live && setTools(Array.isArray(v?.whitelist) ? v.whitelist : []),
        () => live && setTools([]),
      );
    }, 200);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [client, scope]);

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    const parsed = parseArguments(args);
    if (!parsed.ok) {
      setArgsError(parsed.error);
      return;
    }
    setArgsError(null);
    const req: CallRequest = {
      requestId: newRequestID(),
      scope: scope.trim(),
      tool: tool.trim(),
      ...(parsed.value ? { arguments: parsed.value } : {}),
    };
    setSent(req);
    setAnswer(null);
    setCallError(null);
    setBusy(true);
    try {
      setAnswer(await client.call(req));
    } catch (err) {
      setCallError(err instanceof Error ? err.message : String(err));
    } finally {
      setBusy(false);
    }
  };

  return (
    <section className="view dev" aria-labelledby="dev-title">
      <h2 id="dev-title" className="view__title">
        Developer
      </h2>
      <p className="view__note">
        Calls one orchestrator tool directly, under the persona’s own access rules.
      </p>
      <form className="dev__form" onSubmit={(e) => void submit(e)}>
        <div className="dev__row">
          <label htmlFor={ids.scope} className="field-label">
            Scope
          </label>
          <input
            id={ids.scope}
            className="dev__input"
            value={scope}
            list={scopes && scopes.length > 0 ? `${ids.scope}-list` : undefined}
            onChange={(e) => setScope(e.target.value)}
          />
          {scopes && scopes.length > 0 && (
            <datalist id={`${ids.scope}-list`}>
              {scopes.map((s) => (
                <option key={s} value={s} />
              ))}
            </datalist>
          )}
        </div>
        <div className="dev__row">
          <label htmlFor={ids.tool} className="field-label">
            Tool
          </label>
          <input
            id={ids.tool}
            className="dev__input"
            value={tool}
            list={ids.tools}
            onChange={(e) => setTool(e.target.value)}
          />
          <datalist id={ids.tools}>
            {tools.map((t) => (
              <option key={t} value={t} />
            ))}
          </datalist>
        </div>
        <div className="dev__row">
          <label htmlFor={ids.args} className="field-label">
            Arguments (JSON object)
          </label>
          <textarea
            id={ids.args}
            className="dev__input dev__args"
            rows={5}
            value={args}
            spellCheck={false}
            placeholder='{"name": "ZCL_DEMO_CLASS"}'
            aria-invalid={argsError ? true : undefined}
            aria-describedby={argsError ? `${ids.args}-error` : undefined}
            onChange={(e) => setArgs(e.target.value)}
          />
          {argsError && (
            <p id={`${ids.args}-error`} className="diag__error" role="alert">
              {argsError}
            </p>
          )}
        </div>
        <button
          type="submit"
          className="btn btn--primary"
          disabled={busy || !scope.trim() || !tool.trim()}
        >
          {busy ? 'Calling…' : 'Call'}
        </button>
      </form>
      <div className="dev__io">
        <div>
          <div className="dev__iohead">
            <h3 id="dev-request" className="dev__subtitle">
              Request
            </h3>
            {sent && <CopyButton label="Copy request" getText={() => pretty(sent)} />}
          </div>
          <pre className="dev__json" tabIndex={0} aria-labelledby="dev-request">
            {sent ? pretty(sent) : '—'}
          </pre>
        </div>
        <div>
          <div className="dev__iohead">
            <h3 id="dev-answer" className="dev__subtitle">
              Answer
            </h3>
            {answer && <CopyButton label="Copy answer" getText={() => pretty(answer)} />}
          </div>
          <div aria-live="polite">
            {callError && (
              <p className="diag__error" role="alert">
                The call failed: {callError}
              </p>
            )}
            {answer && !answer.ok && (
              <p className="diag__error" role="status">
                {answer.denial
                  ? 'Denied by the access rules.'
                  : `Not ok: ${answer.error ?? 'no reason given'}`}
              </p>
            )}
          </div>
          <pre className="dev__json" tabIndex={0} aria-labelledby="dev-answer">
            {answer ? pretty(answer) : busy ? 'Waiting for the answer…' : '—'}
          </pre>
        </div>
      </div>
    </section>
  );
}

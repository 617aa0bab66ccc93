import type { ToolAttempt } from '../../api';
import { Icon, type IconName } from '../../kit';
import { breakLongRuns } from '../markdown';

function attemptIcon(a: ToolAttempt): IconName {
  switch (a.phase) {
    case 'retried':
      return a.ok === true ? 'check' : 'error';
    case 'clean_error':
      return 'error';
    case 'rewritten':
      return 'regenerate';
    default:
      return 'tool';
  }
}

function rewrittenText(rewritten: ToolAttempt['rewritten']): string | null {
  if (rewritten === undefined || rewritten === null) return null;
  const q = (rewritten as Record<string, unknown>).sql_query;
  return typeof q === 'string' ? q : JSON.stringify(rewritten, null, 2);
}

function AttemptBody({ a }: { a: ToolAttempt }) {
  let body: string | null | undefined = null;
  if (a.phase === 'clean_error') body = a.cleanError;
  else if (a.phase === 'rewritten') body = rewrittenText(a.rewritten);
  else if (a.phase === 'retried') body = a.result;
  return body === null || body === undefined ? null : (
    <pre className="tool-attempt__body">{breakLongRuns(body)}</pre>
  );
}

/** The self-heal trail of a query: what failed, how it was rewritten, how the retry went. */
export function ToolAttempts({ attempts }: { attempts: ToolAttempt[] }) {
  return (
    <div className="tool-attempts">
      <div className="tool-attempts__title">
        <Icon name="regenerate" size={12} /> query self-heal
      </div>
      <ol className="tool-attempts__list">
        {attempts.map((a, i) => (
          <li key={i} className={`tool-attempt tool-attempt--${a.phase}`}>
            <div className="tool-attempt__head">
              <Icon name={attemptIcon(a)} size={12} />
              <span>
                attempt {a.attempt} · {String(a.phase).replace(/_/g, ' ')}
              </span>
            </div>
            <AttemptBody a={a} />
          </li>
        ))}
      </ol>
    </div>
  );
}

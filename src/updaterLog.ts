import { hasNativeBridge, invokeNative } from './native';

export type UpdaterLogLevel = 'info' | 'warn' | 'error';

/** The log plug-in's numeric levels (1 trace … 5 error). */
const LEVEL_NUMBER: Record<UpdaterLogLevel, number> = { info: 3, warn: 4, error: 5 };

export type UpdaterLogFields = Record<string, string | number | boolean | undefined>;

function value(v: string | number | boolean): string {
  const text = String(v);
  // Plain words stay bare; anything with blanks, quotes or '=' is quoted so the pairs stay parseable.
  return /^[^\s"=]+$/.test(text) ? text : JSON.stringify(text);
}

/**
 * One updater log line: the message, then "component=updater", "level=" and the
 * key=value pairs in the order given. Secrets never go in: callers pass lengths
 * (`token_len`), and keys outside lower snake case are dropped.
 */
export function formatUpdaterLine(
  level: UpdaterLogLevel,
  message: string,
  fields: UpdaterLogFields = {},
): string {
  const pairs = [`component=updater`, `level=${level}`];
  for (const [k, v] of Object.entries(fields)) {
    if (v === undefined || !/^[a-z][a-z0-9_]*$/.test(k)) continue;
    pairs.push(`${k}=${value(v)}`);
  }
  return `${message} ${pairs.join(' ')}`;
}

/** Writes one line to the shell's log file; does nothing outside the desktop shell. */
export function updaterLog(
  level: UpdaterLogLevel,
  message: string,
  fields: UpdaterLogFields = {},
): void {
  if (!hasNativeBridge()) return;
  invokeNative('plugin:log|log', {
    level: LEVEL_NUMBER[level],
    message: formatUpdaterLine(level, message, fields),
  }).catch(() => {
    // A log line that cannot be written must never break the updater.
  });
}

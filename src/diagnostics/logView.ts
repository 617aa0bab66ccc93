import type { LogEntry } from '../api';

/** Lines the console keeps; the bridge's ring holds the same number. */
export const CONSOLE_CAP = 1_000;

export const LEVELS = ['debug', 'info', 'warn', 'error'] as const;

export interface LogFilter {
  /** The lowest level shown. */
  minLevel: (typeof LEVELS)[number];
  /** A source, or empty for all. */
  src: string;
  text: string;
}

const rank = (level: string) => {
  const i = (LEVELS as readonly string[]).indexOf(level);
  return i < 0 ? 1 : i;
};

export function matchesFilter(e: LogEntry, f: LogFilter): boolean {
  if (rank(e.level) < rank(f.minLevel)) return false;
  if (f.src && e.src !== f.src) return false;
  const q = f.text.trim().toLowerCase();
  return q === '' || e.msg.toLowerCase().includes(q);
}

/** Appends live lines to the shown ones, by id, keeping the newest `CONSOLE_CAP`. */
export function appendEntries(list: readonly LogEntry[], more: readonly LogEntry[]): LogEntry[] {
  if (more.length === 0) return list as LogEntry[];
  const ids = new Set(list.map((e) => e.id));
  const fresh = more.filter((e) => !ids.has(e.id));
  if (fresh.length === 0) return list as LogEntry[];
  const next = [...list, ...fresh];
  return next.length > CONSOLE_CAP ? next.slice(next.length - CONSOLE_CAP) : next;
}

/** One line as plain text, for copying. */
export function entryText(e: LogEntry): string {
  const t = new Date(e.ts);
  const when = Number.isNaN(t.getTime()) ? String(e.ts) : t.toISOString();
  return `${when} ${e.level.toUpperCase()} [${e.src}] ${e.msg}${e.count && e.count > 1 ? ` ×${e.count}` : ''}`;
}

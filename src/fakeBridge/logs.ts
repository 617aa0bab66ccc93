import type {
  BugReportBundle,
  BugReportRequest,
  GetLogsOptions,
  LogEntry,
  LogLevel,
  LoginLogSummary,
  LogsHistory,
} from '../api';
import type { FakeState } from './state';
import { abortError, clone } from './util';

export const LOG_CAP = 1000;

const LEVELS: readonly LogLevel[] = ['debug', 'info', 'warn', 'error'];

export function normaliseLevel(level: unknown): LogLevel {
  return LEVELS.includes(level as LogLevel) ? (level as LogLevel) : 'info';
}

export function pushLog(s: FakeState, entry: Partial<LogEntry>): LogEntry {
  const stored: LogEntry = {
    id: entry.id ? entry.id : `be-fake-${++s.logSeq}`,
    ts: entry.ts ? entry.ts : Date.now(),
    level: normaliseLevel(entry.level),
    src: entry.src ? entry.src : 'backend',
    msg: entry.msg ?? '',
  };
  if (entry.count !== undefined) stored.count = entry.count;
  s.logEntries.push(stored);
  if (s.logEntries.length > LOG_CAP) s.logEntries.splice(0, s.logEntries.length - LOG_CAP);
  // Listeners run inside the push; one that posts again recurses through the same path.
  for (const listener of [...s.logSubs]) listener(clone(stored));
  return stored;
}

export function filterLogs(entries: LogEntry[], opts: GetLogsOptions = {}): LogEntry[] {
  let out = entries.filter(
    (e) =>
      (opts.level === undefined || opts.level === '' || e.level === opts.level) &&
      (opts.src === undefined || opts.src === '' || e.src === opts.src) &&
      (typeof opts.since !== 'number' || e.ts > opts.since),
  );
  if (typeof opts.limit === 'number' && opts.limit > 0 && opts.limit < out.length) {
    out = out.slice(out.length - opts.limit);
  }
  return clone(out);
}

export function getLogs(s: FakeState, opts?: GetLogsOptions): LogsHistory {
  const history: LogsHistory = {
    entries: filterLogs(s.logEntries, opts),
    count: s.logEntries.length,
    capacity: LOG_CAP,
    dropped: 0,
  };
  if (opts?.level !== undefined) history.level = opts.level;
  if (opts?.src !== undefined) history.src = opts.src;
  return history;
}

export function postLogs(s: FakeState, entries: LogEntry[]): void {
  for (const e of entries ?? []) pushLog(s, { ...e, src: 'frontend' });
}

export function streamLogs(
  s: FakeState,
  onEntry: (entry: LogEntry) => void,
  onHistory?: (entries: LogEntry[]) => void,
): () => void {
  if (onHistory) onHistory(clone(s.logEntries));
  s.logSubs.push(onEntry);
  return () => {
    s.logSubs = s.logSubs.filter((l) => l !== onEntry);
  };
}

export const LOGIN_LOG_TAIL = [
  '=== attempt demo BEGIN ===',
  'ts=2026-07-10T12:00:00Z system=devsys user=TESTUSER method=client-cert',
  'pkcs11: module=/usr/lib/opensc-pkcs11.so slot=0 card="DEMO-CARD"',
  'pkcs11: source=NUL (smart-card PIN path)',
  '=== attempt demo FAIL ===',
  'diagnosis class=wrong-pin hint="PIN rejected by card (retry counter visible)"',
  'redacted: login=*** attemptId=demo-attempt-1',
  '=== attempt demo END ===',
].join('\n');

export function getLoginLog(): LoginLogSummary {
  return { path: '.local/tovi/login.log', sizeBytes: 377, tail: LOGIN_LOG_TAIL };
}

function levelCount(logs: LogEntry[], level: LogLevel): number {
  return logs.filter((e) => e.level === level).reduce((n, e) => n + (e.count ?? 1), 0);
}

export function createBugReport(
  s: FakeState,
  req: BugReportRequest,
  signal?: AbortSignal,
): BugReportBundle {
  if (signal?.aborted) throw abortError();
  const limit = req.limit ?? 500;
  const logs = filterLogs(s.logEntries, { limit: limit > 0 ? limit : undefined });
  const epoch = new Date(0).toISOString();
  const workspace = s.opts.workspace;
  return {
    reportId: 'bug-demo-1',
    generatedAt: epoch,
    app: { version: 'demo', os: 'browser', arch: 'test' },
    engine: {
      state: s.opts.engineState ?? 'ready',
      personaId: 'developer',
      safetyLabel: 'guarded-write',
      workspaceId: workspace?.id ?? 'ws-demo',
      connectedSystemCount: workspace?.systems?.length ?? 0,
      sidecarBinary: 'qbr',
    },
    summary: { summary: req.summary, steps: req.steps, expected: req.expected, actual: req.actual },
    logs,
    stats: {
      totalLogs: s.logEntries.length,
      includedLogs: logs.length,
      droppedLogs: 0,
      errorCount: levelCount(logs, 'error'),
      warnCount: levelCount(logs, 'warn'),
      redactionCount: 0,
    },
    redactions: [],
    manifest: { schemaVersion: '1', source: 'fake-log-ring', generatedAt: epoch },
  };
}

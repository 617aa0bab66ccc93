// Logs and bug reports.
export type LogLevel = 'debug' | 'info' | 'warn' | 'error';

export interface LogEntry {
  id: string;
  /** Milliseconds since the epoch. */
  ts: number;
  level: LogLevel;
  /** "backend", "frontend" or "sidecar". */
  src: string;
  msg: string;
  count?: number;
}

export interface GetLogsOptions {
  level?: string;
  src?: string;
  since?: number;
  limit?: number;
}

export interface LogsHistory {
  entries: LogEntry[];
  count: number;
  capacity: number;
  dropped: number;
  level?: string;
  src?: string;
}

export interface LoginLogSummary {
  path: string;
  sizeBytes: number;
  tail: string;
}

export interface BugReportRequest {
  summary?: string;
  steps?: string;
  expected?: string;
  actual?: string;
  limit?: number;
}

export interface BugReportBundle {
  reportId: string;
  generatedAt: string;
  app: { version: string; os: string; arch: string };
  engine: {
    state: string;
    personaId: string;
    safetyLabel: string;
    workspaceId: string;
    connectedSystemCount: number;
    sidecarBinary: string;
  };
  /** The reporter's own words as sent; older bridges answer one text. */
  summary: string | Pick<BugReportRequest, 'summary' | 'steps' | 'expected' | 'actual'>;
  logs: LogEntry[];
  stats: {
    totalLogs: number;
    includedLogs: number;
    droppedLogs: number;
    errorCount: number;
    warnCount: number;
    redactionCount: number;
  };
  redactions: unknown[];
  manifest: { schemaVersion: string; source: string; generatedAt: string };
}

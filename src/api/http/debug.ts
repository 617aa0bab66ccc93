import type { DebugClient } from '../client';
import type { LogEntry, LoginLogSummary, LogsHistory } from '../types';
import { frameValue } from '../sse';
import { type Core, isObject, requestJSON, send } from './core';
import { resumableStream } from './resumable';

const SEEN_LIMIT = 10000;

const isEntry = (v: unknown): v is LogEntry =>
  isObject(v) && typeof v.msg === 'string' && typeof v.level === 'string';

/** The replayed ring: a list of entries, or a history object carrying them. */
function historyEntries(v: unknown): LogEntry[] {
  const raw = Array.isArray(v) ? v : isObject(v) && Array.isArray(v.entries) ? v.entries : [];
  return raw.filter(isEntry);
}

export function debugSurface(core: Core): DebugClient {
  return {
    async getLogs(opts = {}) {
      const body = await requestJSON<LogsHistory>(
        core,
        'GET',
        '/api/logs',
        { label: 'logs' },
        {
          query: { level: opts.level, src: opts.src, since: opts.since, limit: opts.limit },
        },
      );
      return { ...body, entries: Array.isArray(body?.entries) ? body.entries : [] };
    },

    async postLogs(entries) {
      if (entries.length === 0) return;
      try {
        const res = await send(core, 'POST', '/api/logs', { json: { entries } });
        await res.body?.cancel().catch(() => undefined);
      } catch {
        // forwarding is best effort: a lost batch must not raise more log lines
      }
    },

    streamLogs(onEntry, onHistory) {
      // The bridge replays its ring on every connection. The first replay is the
      // history; after a reconnect only the lines missed meanwhile are passed on.
      let historySeen = false;
      const seen = new Set<string>();
      const remember = (e: LogEntry) => {
        seen.add(e.id);
        if (seen.size > SEEN_LIMIT) seen.delete(seen.values().next().value as string);
      };
      return resumableStream(core, {
        path: () => '/api/logs/stream',
        onFrame(frame) {
          const data = frameValue(frame);
          if (frame.event === 'history') {
            const entries = historyEntries(data);
            if (!historySeen) {
              historySeen = true;
              entries.forEach(remember);
              onHistory?.(entries);
            } else {
              for (const e of entries) {
                if (seen.has(e.id)) continue;
                remember(e);
                onEntry(e);
              }
            }
            return false;
          }
          if (isEntry(data)) {
            remember(data);
            onEntry(data);
          }
          return false;
        },
      });
    },

    getLoginLog: () =>
      requestJSON<LoginLogSummary>(core, 'GET', '/api/systems/login-log', { label: 'login-log' }),
  };
}

import { useEffect, useId, useMemo, useRef, useState } from 'react';
import type { Client, LogEntry } from '../api';
import { CopyButton, Icon } from '../kit';
import { BugReportDialog } from './BugReportDialog';
import { LoginLogDownloadButton } from './LoginLogDownloadButton';
import { appendEntries, entryText, LEVELS, matchesFilter, type LogFilter } from './logView';
import './diagnostics.css';

export interface DebugConsoleProps {
  client: Pick<Client, 'streamLogs' | 'createBugReport' | 'getLoginLog'>;
  onClose: () => void;
}

const time = (ts: number) => {
  const d = new Date(ts);
  return Number.isNaN(d.getTime()) ? '' : d.toLocaleTimeString();
};

/** The unified log of the bridge, the engine and this page, live. */
export function DebugConsole({ client, onClose }: DebugConsoleProps) {
  const [entries, setEntries] = useState<LogEntry[]>([]);
  const [filter, setFilter] = useState<LogFilter>({ minLevel: 'debug', src: '', text: '' });
  const [paused, setPaused] = useState(false);
  const [bugOpen, setBugOpen] = useState(false);
  const pausedRef = useRef(false);
  const held = useRef<LogEntry[]>([]);
  const listRef = useRef<HTMLDivElement>(null);
  const stick = useRef(true);
  const ids = { level: useId(), src: useId(), text: useId() };

  useEffect(() => {
    // Lines come in bursts; one state update per frame keeps the page responsive.
    let pending: LogEntry[] = [];
    let raf = 0;
    const deliver = () => {
      raf = 0;
      const batch = pending;
      pending = [];
      setEntries((list) => appendEntries(list, batch));
    };
    const stop = client.streamLogs(
      (e) => {
        if (pausedRef.current) {
          held.current.push(e);
          return;
        }
        pending.push(e);
        if (!raf) raf = requestAnimationFrame(deliver);
      },
      (history) => setEntries((list) => appendEntries(list, history)),
    );
    return () => {
      stop();
      cancelAnimationFrame(raf);
    };
  }, [client]);

  const togglePause = () => {
    const next = !pausedRef.current;
    pausedRef.current = next;
    setPaused(next);
    if (!next && held.current.length > 0) {
      const batch = held.current;
      held.current = [];
      setEntries((list) => appendEntries(list, batch));
    }
  };

  const shown = useMemo(() => entries.filter((e) => matchesFilter(e, filter)), [entries, filter]);
  const sources = useMemo(() => [...new Set(entries.map((e) => e.src))].sort(), [entries]);

  // Follow the newest line unless the user scrolled up to read.
  useEffect(() => {
    const el = listRef.current;
    if (el && stick.current) el.scrollTop = el.scrollHeight;
  }, [shown]);

  return (
    <section className="debug-console" aria-labelledby="debug-console-title">
      <header className="debug-console__bar">
        <h2 id="debug-console-title" className="debug-console__title">
          <Icon name="debug" size={14} /> Debug console
        </h2>
        <label htmlFor={ids.level} className="visually-hidden">
          Lowest level
        </label>
        <select
          id={ids.level}
          className="debug-console__input"
          value={filter.minLevel}
          onChange={(e) =>
            setFilter((f) => ({ ...f, minLevel: e.target.value as LogFilter['minLevel'] }))
          }
        >
          {LEVELS.map((l) => (
            <option key={l} value={l}>
              {l} and up
            </option>
          ))}
        </select>
        <label htmlFor={ids.src} className="visually-hidden">
          Source
        </label>
        <select
          id={ids.src}
          className="debug-console__input"
          value={filter.src}
          onChange={(e) => setFilter((f) => ({ ...f, src: e.target.value }))}
        >
          <option value="">all sources</option>
          {sources.map((s) => (
            <option key={s} value={s}>
              {s}
            </option>
          ))}
        </select>
        <label htmlFor={ids.text} className="visually-hidden">
          Filter lines
        </label>
        <input
          id={ids.text}
          type="search"
          className="debug-console__input debug-console__search"
          placeholder="Filter lines"
          value={filter.text}
          onChange={(e) => setFilter((f) => ({ ...f, text: e.target.value }))}
        />
        <span className="debug-console__count" aria-live="polite">
          {`${shown.length} / ${entries.length}`}
        </span>
        <span className="debug-console__spacer" />
        <button
          type="button"
          className="btn btn--ghost"
          aria-pressed={paused}
          onClick={togglePause}
        >
          {paused ? 'Resume' : 'Pause'}
        </button>
        <button type="button" className="btn btn--ghost" onClick={() => setEntries([])}>
          Clear
        </button>
        <CopyButton label="Copy shown lines" getText={() => shown.map(entryText).join('\n')} />
        <LoginLogDownloadButton client={client} />
        <button type="button" className="btn" onClick={() => setBugOpen(true)}>
          Bug report
        </button>
        <button
          type="button"
          className="btn btn--ghost btn--icon"
          aria-label="Close debug console"
          title="Close"
          onClick={onClose}
        >
          <Icon name="close" size={14} />
        </button>
      </header>
      <div
        ref={listRef}
        className="debug-console__lines"
        role="log"
        aria-label="Log lines"
        tabIndex={0}
        onScroll={(e) => {
          const el = e.currentTarget;
          stick.current = el.scrollHeight - el.scrollTop - el.clientHeight < 24;
        }}
      >
        {shown.length === 0 ? (
          <p className="debug-console__empty">
            {entries.length === 0 ? 'No log lines yet.' : 'No line matches the filter.'}
          </p>
        ) : (
          shown.map((e) => (
            <div key={e.id} className={`debug-line debug-line--${e.level}`}>
              <span className="debug-line__time">{time(e.ts)}</span>
              <span className="debug-line__level">{e.level}</span>
              <span className="debug-line__src">{e.src}</span>
              <span className="debug-line__msg">
                {e.msg}
                {e.count && e.count > 1 ? ` ×${e.count}` : ''}
              </span>
            </div>
          ))
        )}
      </div>
      <BugReportDialog open={bugOpen} client={client} onClose={() => setBugOpen(false)} />
    </section>
  );
}

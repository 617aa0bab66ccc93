import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import type {
  ChatTree,
  Client,
  EngineStateView,
  FileSettings,
  LogEntry,
  PersonaSummary,
  ReadinessResponse,
  StreamEvent,
} from '../api';
import { loadAfterState, loadEngineState, type BootPhase, type Loaded } from './boot';
import type { ReadinessState } from './StatusControls';

export interface StartupHandlers {
  /** The settings of a (re)load, when they arrive; `initial` for the first load. */
  onSettings: (settings: Loaded<FileSettings>, initial: boolean) => void;
  /** The chat tree of a (re)load, when it arrives, whatever the other loads do. */
  onChats: (chats: Loaded<ChatTree>, initial: boolean) => void;
  /** A reload (after a connect) could not get the engine state. */
  onReloadFailed: (message: string) => void;
  /** Every WebSocket frame. */
  onFrame: (frame: StreamEvent) => void;
  /** A bridge error line that arrived while the engine was ready. */
  onLogError: (entry: LogEntry) => void;
}

export interface Startup {
  phase: BootPhase;
  engine: EngineStateView | null;
  personas: PersonaSummary[];
  readiness: ReadinessState;
  probe: () => void;
  /** Runs the whole start-up loading again (state, readiness, settings, chats). */
  reload: () => void;
  /** After a failed boot: start over. */
  retry: () => void;
}

/** The last readiness answer that arrived, whatever has happened since. */
function lastGood(r: ReadinessState): ReadinessResponse | undefined {
  return r.status === 'done' ? r.result : r.status === 'unknown' ? undefined : r.last;
}

function messageOf(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

/**
 * The root's start-up: one WebSocket for the page's life, the engine state with
 * retries, then readiness, settings and the chat tree, then the log stream.
 */
export function useStartup(client: Client, handlers: StartupHandlers): Startup {
  const [phase, setPhase] = useState<BootPhase>({ status: 'connecting', attempt: 0 });
  const [engine, setEngine] = useState<EngineStateView | null>(null);
  const [personas, setPersonas] = useState<PersonaSummary[]>([]);
  const [readiness, setReadiness] = useState<ReadinessState>({ status: 'unknown' });
  const h = useRef(handlers);
  const engineRef = useRef<EngineStateView | null>(null);
  const alive = useRef(true);
  const run = useRef(0);
  const logsOpen = useRef<(() => void) | null>(null);
  useLayoutEffect(() => {
    h.current = handlers;
  });

  const setEngineBoth = useCallback((e: EngineStateView | null) => {
    engineRef.current = e;
    setEngine(e);
  }, []);

  const probe = useCallback(() => {
    setReadiness((r) => ({ status: 'probing', last: lastGood(r) }));
    client.probeReadiness().then(
      (result) => alive.current && setReadiness({ status: 'done', result }),
      (err) =>
        alive.current &&
        setReadiness((r) => ({ status: 'failed', message: messageOf(err), last: lastGood(r) })),
    );
  }, [client]);

  const load = useCallback(
    async (initial: boolean) => {
      const id = ++run.current;
      const current = () => alive.current && id === run.current;
      if (initial) setPhase({ status: 'connecting', attempt: 0 });
      const res = await loadEngineState(client, {
        onAttempt: (attempt) => initial && current() && setPhase({ status: 'connecting', attempt }),
        cancelled: () => !current(),
      });
      if (!current()) return;
      if (!res.ok) {
        if (initial) setPhase({ status: 'failed', message: res.message, noBridge: res.noBridge });
        else h.current.onReloadFailed(res.message);
        return;
      }
      setEngineBoth(res.state.engine);
      setPersonas(res.state.personas ?? []);
      if (initial) setPhase({ status: 'loading' });
      if (!logsOpen.current) {
        // Opened once and kept for the page's life; only error lines while ready surface.
        logsOpen.current = client.streamLogs((entry) => {
          if (entry.level === 'error' && engineRef.current?.state === 'ready')
            h.current.onLogError(entry);
        });
      }
      setReadiness((r) => ({ status: 'probing', last: lastGood(r) }));
      await loadAfterState(client, {
        readiness: (answer) =>
          current() &&
          setReadiness((r) =>
            answer.ok
              ? { status: 'done', result: answer.value }
              : { status: 'failed', message: answer.message, last: lastGood(r) },
          ),
        settings: (settings) => current() && h.current.onSettings(settings, initial),
        chats: (chats) => current() && h.current.onChats(chats, initial),
      });
      if (!current()) return;
      setPhase({ status: 'ready' });
    },
    [client, setEngineBoth],
  );

  useEffect(() => {
    alive.current = true;
    const unsubscribe = client.subscribe((frame) => {
      if (frame.kind === 'state' && frame.state) {
        const before = engineRef.current?.state;
        setEngineBoth(frame.state);
        // A changed engine changes what is ready; ask again.
        if (before !== undefined && before !== frame.state.state) probe();
      }
      h.current.onFrame(frame);
    });
    void load(true);
    return () => {
      alive.current = false;
      unsubscribe();
      logsOpen.current?.();
      logsOpen.current = null;
    };
  }, [client, load, probe, setEngineBoth]);

  const reload = useCallback(() => void load(false), [load]);
  const retry = useCallback(() => void load(true), [load]);

  return { phase, engine, personas, readiness, probe, reload, retry };
}

import { useCallback, useEffect, useRef, useState } from 'react';
import type { Client, CodingRunSummary } from '../api';

export interface CodingRunList {
  runs: CodingRunSummary[] | null;
  /** The last refresh failed; the runs shown are the last good ones. */
  error: string | null;
  refresh: () => void;
  /** Replaces the shown list at once (after a delete), until the next refresh. */
  setRuns: (update: (runs: CodingRunSummary[]) => CodingRunSummary[]) => void;
}

const text = (e: unknown) => (e instanceof Error ? e.message : String(e));

/** The runs list, refreshed every `intervalMs` while `enabled`. */
export function useCodingRuns(
  client: Pick<Client, 'listCodingRuns'>,
  intervalMs: number,
  enabled = true,
): CodingRunList {
  const [runs, setRunsState] = useState<CodingRunSummary[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const live = useRef(true);
  const inFlight = useRef(false);

  const refresh = useCallback(() => {
    // One request at a time: a slow bridge never piles up polls.
    if (inFlight.current) return;
    inFlight.current = true;
    client.listCodingRuns().then(
      (list) => {
        inFlight.current = false;
        if (!live.current) return;
        setRunsState(Array.isArray(list) ? list : []);
        setError(null);
      },
      (e: unknown) => {
        inFlight.current = false;
        if (live.current) setError(text(e));
      },
    );
  }, [client]);

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  useEffect(() => {
    if (!enabled) return;
    refresh();
    const id = setInterval(refresh, intervalMs);
    return () => clearInterval(id);
  }, [enabled, intervalMs, refresh]);

  const setRuns = useCallback(
    (update: (r: CodingRunSummary[]) => CodingRunSummary[]) =>
      setRunsState((cur) => (cur ? update(cur) : cur)),
    [],
  );

  return { runs, error, refresh, setRuns };
}

import { useCallback, useEffect, useState } from 'react';
import type { Client, CodingRunEvent, CodingRunSnapshot, CodingRunView } from '../api';
import { addEvent, addOutput, type OutputLine } from './runs';

export type FollowClient = Pick<
  Client,
  'getCodingRun' | 'streamCodingRunEvents' | 'streamCodingRun'
>;

export interface RunFollow {
  view: CodingRunView | null;
  error: string | null;
  events: CodingRunEvent[];
  output: OutputLine[];
  snapshot: CodingRunSnapshot | null;
  /** Replaces the view with the answer of a control call. */
  setView: (v: CodingRunView) => void;
  reload: () => void;
}

const text = (e: unknown) => (e instanceof Error ? e.message : String(e));

/**
 * Follows one run: its view, its journal of events and its live output. Both
 * streams resume by themselves after a dropped connection.
 */
export function useRunFollow(client: FollowClient, runId: string | null): RunFollow {
  const [view, setView] = useState<CodingRunView | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [events, setEvents] = useState<CodingRunEvent[]>([]);
  const [output, setOutput] = useState<OutputLine[]>([]);
  const [snapshot, setSnapshot] = useState<CodingRunSnapshot | null>(null);
  const [generation, setGeneration] = useState(0);

  useEffect(() => {
    setView(null);
    setError(null);
    setEvents([]);
    setOutput([]);
    setSnapshot(null);
    if (!runId) return;
    let live = true;
    client.getCodingRun(runId).then(
      (v) => live && setView(v),
      (e: unknown) => live && setError(text(e)),
    );
    const stopEvents = client.streamCodingRunEvents(
      runId,
      0,
      (ev) => live && setEvents((l) => addEvent(l, ev)),
      (s) => live && setSnapshot(s),
    );
    const stopOutput = client.streamCodingRun(
      runId,
      0,
      (f) => live && setOutput((l) => addOutput(l, f)),
      () => undefined,
    );
    return () => {
      live = false;
      stopEvents();
      stopOutput();
    };
  }, [client, runId, generation]);

  const reload = useCallback(() => setGeneration((g) => g + 1), []);
  return { view, error, events, output, snapshot, setView, reload };
}

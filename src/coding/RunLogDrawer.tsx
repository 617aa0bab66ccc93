import { Drawer } from '../kit';
import type { Client } from '../api';
import { RunDetail } from './RunDetail';
import { DRAWER_LIST_INTERVAL_MS, phaseWords } from './runs';
import { useCodingRuns } from './useCodingRuns';
import './coding.css';

export interface RunLogDrawerProps {
  client: Client;
  /** The run shown; the drawer is open while one is given. */
  runId: string | null;
  onSelectRun: (runId: string) => void;
  onClose: () => void;
}

/** The run-log drawer: one run followed live, and the other runs a click away. */
export function RunLogDrawer({ client, runId, onSelectRun, onClose }: RunLogDrawerProps) {
  const open = runId !== null;
  const list = useCodingRuns(client, DRAWER_LIST_INTERVAL_MS, open);
  const others = (list.runs ?? []).filter((r) => r.runId !== runId);
  return (
    <Drawer
      open={open}
      onClose={onClose}
      labelledBy="run-log-title"
      closeLabel="Close run log"
      className="run-log"
    >
      <h2 id="run-log-title" className="run-log__title">
        Run log
      </h2>
      {runId && (
        <RunDetail
          key={runId}
          client={client}
          runId={runId}
          idPrefix="drawer"
          onChanged={list.refresh}
          onDeleted={onClose}
        />
      )}
      {others.length > 0 && (
        <nav className="run-log__others" aria-label="Other runs">
          <h3 className="run__subtitle">Other runs</h3>
          <ul>
            {others.map((r) => (
              <li key={r.runId}>
                <button
                  type="button"
                  className="btn btn--ghost"
                  onClick={() => onSelectRun(r.runId)}
                >
                  <span className="run__mono">{r.runId}</span> · {phaseWords(r.phase)}
                </button>
              </li>
            ))}
          </ul>
        </nav>
      )}
      {list.error && (
        <p className="run__error" role="alert">
          Refreshing the runs failed: {list.error}
        </p>
      )}
    </Drawer>
  );
}

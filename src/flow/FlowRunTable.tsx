import type { FlowRunSummary } from '../api';

/** The runs of a flow in the order the bridge lists them; the flow view adds "Suppressed". */
export function RunTable({
  runs,
  withSuppressed = false,
}: {
  runs: FlowRunSummary[];
  withSuppressed?: boolean;
}) {
  if (runs.length === 0) return <p className="flow-page__none">No runs yet.</p>;
  const suppressed = withSuppressed && runs.some((r) => r.suppressedReason);
  return (
    <table className="flow-runs" aria-label="Run history">
      <thead>
        <tr>
          <th scope="col">Run</th>
          <th scope="col">Status</th>
          <th scope="col">Delivered</th>
          {suppressed && <th scope="col">Suppressed</th>}
        </tr>
      </thead>
      <tbody>
        {runs.map((r, i) => (
          <tr key={`${r.runId}-${i}`}>
            <td>
              <code>{r.runId}</code>
            </td>
            <td>{r.status}</td>
            <td>{r.delivered ? 'yes' : 'no'}</td>
            {suppressed && <td>{r.suppressedReason ?? ''}</td>}
          </tr>
        ))}
      </tbody>
    </table>
  );
}

import { memo, useEffect, useState } from 'react';
import type { ChatTurn } from '../../api';
import { describeToolCall } from '../toolLabels';

const TICK_MS = 100;

/** Seconds since mount, truncated to tenths; only this element re-renders on each tick. */
function Elapsed() {
  const [start] = useState(() => performance.now());
  const [now, setNow] = useState(start);
  useEffect(() => {
    const id = setInterval(() => setNow(performance.now()), TICK_MS);
    return () => clearInterval(id);
  }, []);
  const tenths = Math.floor((now - start) / TICK_MS) / 10;
  return (
    <span className="working__elapsed" aria-hidden="true">
      {tenths.toFixed(1)}s
    </span>
  );
}

export function workingText(turn: ChatTurn): { text: string; systemId?: string } {
  const tool = turn.tools?.find(
    (t) => t.toolName !== 'attached' && (t.result === undefined || t.result === null),
  );
  if (tool) {
    const { verb, detail } = describeToolCall(tool.toolName, tool.args);
    return { text: `${detail ? `${verb} ${detail}` : verb}…`, systemId: tool.systemId };
  }
  return { text: turn.content ? 'Composing…' : 'Thinking…' };
}

export function WorkingStatus({
  turn,
  systemLabelForId,
}: {
  turn: ChatTurn;
  systemLabelForId: (id?: string) => string;
}) {
  const { text, systemId } = workingText(turn);
  return <WorkingLine text={text} systemId={systemId} systemLabelForId={systemLabelForId} />;
}

// Streamed text changes the turn on every delta but the line only now and then.
const WorkingLine = memo(function WorkingLine({
  text,
  systemId,
  systemLabelForId,
}: {
  text: string;
  systemId?: string;
  systemLabelForId: (id?: string) => string;
}) {
  return (
    <div className="working" aria-live="polite" aria-atomic="true">
      <span className="working__text">{text}</span>
      {systemId && (
        <span className="working__system">
          {' on '}
          <span title={systemId}>{systemLabelForId(systemId)}</span>
        </span>
      )}{' '}
      <Elapsed />
    </div>
  );
});

import { memo, useEffect, useRef } from 'react';
import type { ChatTurn } from '../../api';
import { describeToolCall } from '../toolLabels';

const TICK_MS = 100;

const tenthsSince = (start: number) =>
  (Math.floor((performance.now() - start) / TICK_MS) / 10).toFixed(1) + 's';

/**
 * Seconds since mount, truncated to tenths. Ten ticks a second would each cost a render
 * and a commit beside a streaming reply's own; the tick writes its text and nothing else.
 */
function Elapsed() {
  const ref = useRef<HTMLSpanElement>(null);
  useEffect(() => {
    const start = performance.now();
    const id = setInterval(() => {
      const el = ref.current;
      const text = tenthsSince(start);
      if (el && el.textContent !== text) el.textContent = text;
    }, TICK_MS);
    return () => clearInterval(id);
  }, []);
  return (
    <span ref={ref} className="working__elapsed" aria-hidden="true">
      0.0s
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

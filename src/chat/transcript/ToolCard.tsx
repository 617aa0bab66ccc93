import { memo, useId, useState } from 'react';
import type { ChatToolInteraction } from '../../api';
import { Icon, type IconName } from '../../kit';
import { describeToolCall } from '../toolLabels';
import { FitGapResultPreview, preloadFitGapMatrix } from './FitGapResultPreview';
import { ToolAttempts } from './ToolAttempts';
import { breakLongRuns } from '../markdown';

export interface ToolCardProps {
  tool: ChatToolInteraction;
  running: boolean;
  systemLabelForId: (id?: string) => string;
}

type ToolStatus = {
  icon: IconName;
  word: string | null;
  accent: 'running' | 'denied' | 'error' | null;
  pop?: boolean;
};

export function toolStatus(tool: ChatToolInteraction, running: boolean): ToolStatus {
  if (running) return { icon: 'spinner', word: 'running', accent: 'running' };
  if (tool.denied) return { icon: 'tool-denied', word: 'denied', accent: 'denied' };
  if (tool.isError) return { icon: 'error', word: 'error', accent: 'error' };
  if (tool.result !== undefined && tool.result !== null)
    return { icon: 'check', word: 'done', accent: null, pop: true };
  return { icon: 'tool', word: null, accent: null };
}

export const ToolCard = memo(function ToolCard({ tool, running, systemLabelForId }: ToolCardProps) {
  const [open, setOpen] = useState(false);
  const bodyId = useId();
  const label = describeToolCall(tool.toolName, tool.args);
  const status = toolStatus(tool, running);
  const hasResult = tool.result !== undefined && tool.result !== null;
  const fitGap = tool.toolName === 'FitGapAnalyze';
  return (
    <div className={`tool-card${status.accent ? ` tool-card--${status.accent}` : ''}`}>
      <button
        type="button"
        className="tool-card__head"
        aria-expanded={open}
        aria-controls={bodyId}
        onClick={() => setOpen((o) => !o)}
        onPointerEnter={fitGap ? preloadFitGapMatrix : undefined}
        onFocus={fitGap ? preloadFitGapMatrix : undefined}
      >
        <Icon
          name={status.icon}
          size={14}
          className={status.accent === 'running' ? 'spin' : status.pop ? 'pop' : undefined}
        />
        <span className="tool-card__verb" title={tool.toolName}>
          {label.verb}
        </span>
        {label.detail && (
          <span className="tool-card__detail" title={label.detail}>
            {label.detail}
          </span>
        )}
        {tool.systemId && (
          <span className="tool-card__system" title={tool.systemId}>
            {systemLabelForId(tool.systemId)}
          </span>
        )}
        {status.word && <span className="tool-card__status">{status.word}</span>}
        <Icon name={open ? 'caret-down' : 'caret-right'} size={12} />
      </button>
      <div id={bodyId} className="tool-card__body" hidden={!open}>
        {open && (
          <>
            <pre className="tool-card__args">
              {breakLongRuns(JSON.stringify(tool.args ?? {}, null, 2))}
            </pre>
            {hasResult &&
              (fitGap ? (
                <FitGapResultPreview raw={tool.result!} />
              ) : (
                <pre className="tool-card__result">{breakLongRuns(tool.result ?? '')}</pre>
              ))}
            {tool.attempts && tool.attempts.length > 0 && <ToolAttempts attempts={tool.attempts} />}
          </>
        )}
      </div>
    </div>
  );
});

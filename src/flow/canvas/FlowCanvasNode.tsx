import { Handle, Position, type Node as RFNode, type NodeProps } from '@xyflow/react';
import { memo } from 'react';
import { Icon } from '../../kit';
import { kindIcon, kindLabel, nodeSubtitle } from '../kinds';
import { hasSource, hasTarget } from '../mutations';
import type { FlowNodeData } from '../projection';

export type FlowRFNode = RFNode<FlowNodeData>;

function DeliveryTargets() {
  return (
    <div className="flow-node__targets">
      <span className="flow-node__target is-active">→ Chat</span>
      <span className="flow-node__target is-soon">Email · Webhook soon</span>
    </div>
  );
}

/** The card of one node: head, id, subtitle, issues, and the handles of its kind. */
export const FlowNodeBody = memo(function FlowNodeBody({ data }: { data: FlowNodeData }) {
  const icon = kindIcon(data.kind);
  const label = kindLabel(data.kind);
  const issues = data.errors.length;
  return (
    <div className="flow-node__body" role="group" aria-label={`${label} ${data.nodeID}`}>
      <div className="flow-node__head">
        {icon && <Icon name={icon} size={14} />}
        <span>{label}</span>
      </div>
      <code className="flow-node__id">{data.nodeID}</code>
      <div className="flow-node__subtitle">{nodeSubtitle(data.kind, data.config)}</div>
      {data.kind === 'visualization' && <DeliveryTargets />}
      {issues > 0 && (
        <div className="flow-node__issues" title={data.errors.join('\n')}>
          ⚠ {issues} {issues === 1 ? 'issue' : 'issues'}
        </div>
      )}
    </div>
  );
});

export const FlowCanvasNode = memo(function FlowCanvasNode({
  data,
  selected,
}: NodeProps<FlowRFNode>) {
  const cls = ['flow-node'];
  if (data.errors.length > 0) cls.push('has-errors');
  if (selected) cls.push('is-selected');
  if (data.disabled) cls.push('is-disabled');
  const onAdd = data.onAdd;
  return (
    <div className={cls.join(' ')}>
      {hasTarget(data.kind) && <Handle type="target" position={Position.Left} id="in" />}
      <FlowNodeBody data={data} />
      {hasSource(data.kind) && <Handle type="source" position={Position.Right} id="out" />}
      {hasSource(data.kind) && onAdd && (
        <button
          type="button"
          className="flow-node__add nodrag nopan"
          aria-label={`Add node after ${data.nodeID}`}
          title={`Add node after ${data.nodeID}`}
          onClick={(e) => {
            e.stopPropagation();
            onAdd();
          }}
          onDoubleClick={(e) => e.stopPropagation()}
        >
          +
        </button>
      )}
    </div>
  );
});

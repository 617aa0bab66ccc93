import { Handle, Position, type Node as RFNode, type NodeProps } from '@xyflow/react';
import { createContext, memo, useContext } from 'react';
import { Icon } from '../../kit';
import { KIND_ICON, kindIcon, kindLabel, nodeSubtitle } from '../kinds';
import type { NodeKind } from '../model';
import { hasSource, hasTarget } from '../mutations';
import type { FlowNodeData } from '../projection';
import { useCanvasActive } from './canvasFocus';

export type FlowRFNode = RFNode<FlowNodeData>;

function DeliveryTargets() {
  return (
    <div className="flow-node__targets">
      <span className="flow-node__target is-active">→ Chat</span>
      <span className="flow-node__target is-soon">Email · Webhook soon</span>
    </div>
  );
}

/**
 * The id prefix of the kind icons that `KindIconDefs` defines once for a canvas; a card then
 * draws its kind's icon as a reference to it, not as a glyph of its own. Empty: no definitions,
 * cards draw the glyph.
 */
export const KindIconPrefix = createContext('');

const KINDS = Object.keys(KIND_ICON) as NodeKind[];

/** The kind icons, defined once for every card of a canvas. */
export function KindIconDefs({ prefix }: { prefix: string }) {
  return (
    <svg className="flow-kind-icons" aria-hidden="true" focusable="false">
      {KINDS.map((k) => (
        <symbol key={k} id={`${prefix}${k}`} viewBox="0 0 24 24">
          <Icon name={KIND_ICON[k]} />
        </symbol>
      ))}
    </svg>
  );
}

function KindIcon({ kind }: { kind: string }) {
  const prefix = useContext(KindIconPrefix);
  const icon = kindIcon(kind);
  if (!icon) return null;
  if (!prefix) return <Icon name={icon} size={14} />;
  return (
    <svg className="icon" width={14} height={14} aria-hidden="true" focusable="false">
      <use href={`#${prefix}${kind}`} />
    </svg>
  );
}

/** The card of one node: head, id, subtitle, issues, and the handles of its kind. */
export const FlowNodeBody = memo(function FlowNodeBody({ data }: { data: FlowNodeData }) {
  const label = kindLabel(data.kind);
  const issues = data.errors.length;
  return (
    <div className="flow-node__body" role="group" aria-label={`${label} ${data.nodeID}`}>
      <div className="flow-node__head">
        <KindIcon kind={data.kind} />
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

/**
 * A node on the canvas. Its "+" is drawn only while the node is hovered, selected or has the
 * focus (the only times it can be seen or reached), so a large flow does not carry one button
 * per node.
 */
export const FlowCanvasNode = memo(function FlowCanvasNode({
  id,
  data,
  selected,
}: NodeProps<FlowRFNode>) {
  const active = useCanvasActive(`node:${id}`);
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
      {hasSource(data.kind) && onAdd && (active || selected) && (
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

import { BaseEdge, getBezierPath, type Edge as RFEdge, type EdgeProps } from '@xyflow/react';
import { memo } from 'react';
import type { FlowEdgeData } from '../projection';
import { useCanvasActive } from './canvasFocus';

export type FlowRFEdge = RFEdge<FlowEdgeData>;

const ADD_SIZE = 20;

/**
 * A bezier edge with a "+" at its midpoint. The "+" is drawn only while the edge is hovered or
 * has the focus (the only times it can be seen or reached), so a large flow does not carry one
 * button per edge.
 */
export const FlowAddButtonEdge = memo(function FlowAddButtonEdge(props: EdgeProps<FlowRFEdge>) {
  const [path, labelX, labelY] = getBezierPath(props);
  const onInsert = props.data?.onInsert;
  const invalid = (props.data?.errors.length ?? 0) > 0;
  const active = useCanvasActive(`edge:${props.id}`);
  return (
    <>
      <BaseEdge
        id={props.id}
        path={path}
        className={invalid ? 'flow-edge__path has-errors' : 'flow-edge__path'}
        interactionWidth={20}
      />
      {onInsert && active && (
        <foreignObject
          x={labelX - ADD_SIZE / 2}
          y={labelY - ADD_SIZE / 2}
          width={ADD_SIZE}
          height={ADD_SIZE}
          className="flow-edge__add-wrap"
        >
          <button
            type="button"
            className="flow-edge__add nodrag nopan"
            aria-label="Insert node between"
            title={`Insert node between ${props.source} and ${props.target}`}
            onMouseDown={(e) => e.stopPropagation()}
            onPointerDown={(e) => e.stopPropagation()}
            onClick={(e) => {
              e.stopPropagation();
              onInsert();
            }}
          >
            +
          </button>
        </foreignObject>
      )}
    </>
  );
});

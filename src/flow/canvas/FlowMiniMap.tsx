// The canvas minimap: every node as one SVG path (not a component and an element per node, which
// a large flow pays for at load and on every move), the view as a mask over it; dragging the map
// pans the canvas and the wheel zooms it.
import {
  Panel,
  useNodesStore,
  useReactFlow,
  useViewportStore,
  type InternalNode,
} from '@xyflow/react';
import { memo, useEffect, useRef, type PointerEvent as ReactPointerEvent } from 'react';

const WIDTH = 200;
const HEIGHT = 150;
const OFFSET = 5;

interface Box {
  x: number;
  y: number;
  x2: number;
  y2: number;
}

/** The nodes' outlines as one path, and the box around them, as one string per state. */
function nodesKey(nodes: ReadonlyMap<string, InternalNode>): string {
  let d = '';
  const box: Box = { x: Infinity, y: Infinity, x2: -Infinity, y2: -Infinity };
  for (const n of nodes.values()) {
    if (n.hidden) continue;
    const width = n.measured.width ?? n.width ?? n.initialWidth ?? 0;
    const height = n.measured.height ?? n.height ?? n.initialHeight ?? 0;
    if (width === 0 || height === 0) continue;
    const { x, y } = n.internals.positionAbsolute;
    d += `M${x},${y}h${width}v${height}h${-width}z`;
    box.x = Math.min(box.x, x);
    box.y = Math.min(box.y, y);
    box.x2 = Math.max(box.x2, x + width);
    box.y2 = Math.max(box.y2, y + height);
  }
  return d === '' ? '' : `${box.x} ${box.y} ${box.x2} ${box.y2}|${d}`;
}

export const FlowMiniMap = memo(function FlowMiniMap({ ariaLabel }: { ariaLabel: string }) {
  const key = useNodesStore((s) => nodesKey(s.nodeLookup));
  const [tx, ty, zoom] = useViewportStore((s) => s.transform);
  const paneWidth = useViewportStore((s) => s.width);
  const paneHeight = useViewportStore((s) => s.height);
  const flow = useReactFlow();
  const svgRef = useRef<SVGSVGElement>(null);

  const view = {
    x: -tx / zoom,
    y: -ty / zoom,
    x2: (paneWidth - tx) / zoom,
    y2: (paneHeight - ty) / zoom,
  };
  const [boxText, path] = key === '' ? ['', ''] : key.split('|');
  const box = { ...view };
  if (boxText) {
    const [x = 0, y = 0, x2 = 0, y2 = 0] = boxText.split(' ').map(Number);
    box.x = Math.min(box.x, x);
    box.y = Math.min(box.y, y);
    box.x2 = Math.max(box.x2, x2);
    box.y2 = Math.max(box.y2, y2);
  }
  const bw = box.x2 - box.x;
  const bh = box.y2 - box.y;
  const scale = Math.max(bw / WIDTH, bh / HEIGHT) || 1;
  const vw = scale * WIDTH;
  const vh = scale * HEIGHT;
  const offset = OFFSET * scale;
  const x = box.x - (vw - bw) / 2 - offset;
  const y = box.y - (vh - bh) / 2 - offset;
  const w = vw + offset * 2;
  const h = vh + offset * 2;

  // Read by the gestures, which outlive a render.
  const scaleRef = useRef(scale);
  scaleRef.current = scale;

  useEffect(() => {
    const svg = svgRef.current;
    if (!svg) return;
    const onWheel = (e: WheelEvent) => {
      e.preventDefault();
      const step = e.deltaMode === 1 ? 0.05 : e.deltaMode ? 1 : 0.002;
      void flow.zoomTo(flow.getZoom() * Math.pow(2, -e.deltaY * step));
    };
    svg.addEventListener('wheel', onWheel, { passive: false });
    return () => svg.removeEventListener('wheel', onWheel);
  }, [flow]);

  const drag = useRef<{ id: number; x: number; y: number } | null>(null);
  const onPointerDown = (e: ReactPointerEvent<SVGSVGElement>) => {
    if (e.button !== 0) return;
    e.currentTarget.setPointerCapture(e.pointerId);
    drag.current = { id: e.pointerId, x: e.clientX, y: e.clientY };
  };
  const onPointerMove = (e: ReactPointerEvent<SVGSVGElement>) => {
    const from = drag.current;
    if (!from || from.id !== e.pointerId) return;
    // Moving the view's outline by a map pixel moves the view by `scale` canvas pixels.
    const vp = flow.getViewport();
    const k = scaleRef.current * vp.zoom;
    void flow.setViewport({
      x: vp.x - (e.clientX - from.x) * k,
      y: vp.y - (e.clientY - from.y) * k,
      zoom: vp.zoom,
    });
    drag.current = { id: e.pointerId, x: e.clientX, y: e.clientY };
  };
  const onPointerEnd = (e: ReactPointerEvent<SVGSVGElement>) => {
    if (drag.current?.id === e.pointerId) drag.current = null;
  };

  const vwid = view.x2 - view.x;
  const vhei = view.y2 - view.y;
  return (
    <Panel position="bottom-right" className="react-flow__minimap" data-testid="rf__minimap">
      <svg
        ref={svgRef}
        width={WIDTH}
        height={HEIGHT}
        viewBox={`${x} ${y} ${w} ${h}`}
        className="react-flow__minimap-svg"
        role="img"
        aria-label={ariaLabel}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerEnd}
        onPointerCancel={onPointerEnd}
      >
        <title>{ariaLabel}</title>
        {path && <path className="react-flow__minimap-node" d={path} />}
        <path
          className="react-flow__minimap-mask"
          d={`M${x - offset},${y - offset}h${w + offset * 2}v${h + offset * 2}h${-w - offset * 2}z M${view.x},${view.y}h${vwid}v${vhei}h${-vwid}z`}
          fillRule="evenodd"
          pointerEvents="none"
        />
      </svg>
    </Panel>
  );
});

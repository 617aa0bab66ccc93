import {
  useCallback,
  useEffect,
  useId,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent,
} from 'react';
import type { MindGraph } from '../../api';
import { Icon } from '../../kit';
import { drawGraph, KIND_LABELS, KIND_ORDER, themeColours, type GraphColours } from './draw';
import { graphBounds, type GraphLayout } from './layout';
import { useGraphLayout } from './useGraphLayout';
import { centreOn, fitTransform, hitTest, zoomAt, type ViewTransform } from './view';
import './graph.css';

export interface MemoryGraphProps {
  graph: MindGraph;
  /** Called once the first picture is on screen (layout and draw done). */
  onFirstDraw?: (ms: { layout: number; draw: number }) => void;
}

const DRAG_THRESHOLD = 3;
/** From this size on, a drag moves a snapshot and the full picture is drawn on release. */
const SNAPSHOT_MIN_NODES = 300;

/** Nodes in list order: hottest first, then by name. */
function listOrder(g: GraphLayout): number[] {
  return g.nodes
    .map((_, i) => i)
    .sort((a, b) => {
      const x = g.nodes[a]!;
      const y = g.nodes[b]!;
      return y.heat - x.heat || x.name.localeCompare(y.name);
    });
}

/**
 * The memory graph: a force-directed picture on a 2D canvas, which every web
 * view draws without a GPU, with a text list of the same nodes beside it.
 */
export default function MemoryGraph({ graph, onFirstDraw }: MemoryGraphProps) {
  const state = useGraphLayout(graph);
  if (state.status === 'working')
    return (
      <p className="view__note" role="status">
        {`Laying out ${state.nodes} nodes…`}
      </p>
    );
  return <GraphCanvas layout={state.layout} layoutMs={state.ms} onFirstDraw={onFirstDraw} />;
}

function GraphCanvas({
  layout,
  layoutMs: givenLayoutMs,
  onFirstDraw,
}: {
  layout: GraphLayout;
  layoutMs: number;
  onFirstDraw?: MemoryGraphProps['onFirstDraw'];
}) {
  const layoutMs = useRef(givenLayoutMs);
  layoutMs.current = givenLayoutMs;
  const order = useMemo(() => listOrder(layout), [layout]);
  const [focus, setFocus] = useState(-1);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const stageRef = useRef<HTMLDivElement>(null);
  const size = useRef({ width: 0, height: 0 });
  const t = useRef<ViewTransform>({ x: 0, y: 0, k: 1 });
  const fitted = useRef(false);
  const focusRef = useRef(-1);
  const colours = useRef<GraphColours | null>(null);
  const frame = useRef(0);
  const firstDrawn = useRef(false);
  const snapshot = useRef<{ img: HTMLCanvasElement; t: ViewTransform } | null>(null);
  const hintId = useId();

  const paint = useCallback(() => {
    frame.current = 0;
    const canvas = canvasRef.current;
    const ctx = canvas?.getContext('2d');
    if (!canvas || !ctx || size.current.width === 0) return;
    colours.current ??= themeColours(canvas);
    const snap = snapshot.current;
    if (snap && snap.t.k === t.current.k) {
      // Mid-drag on a large graph: move the last full picture instead of drawing it again.
      const dpr = canvas.width / size.current.width;
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.fillStyle = colours.current.background;
      ctx.fillRect(0, 0, canvas.width, canvas.height);
      ctx.drawImage(snap.img, (t.current.x - snap.t.x) * dpr, (t.current.y - snap.t.y) * dpr);
      return;
    }
    const t0 = performance.now();
    drawGraph(
      ctx,
      layout,
      {
        width: size.current.width,
        height: size.current.height,
        dpr: canvas.width / size.current.width,
        t: t.current,
        focus: focusRef.current,
      },
      colours.current,
    );
    if (!firstDrawn.current) {
      firstDrawn.current = true;
      onFirstDraw?.({ layout: layoutMs.current, draw: performance.now() - t0 });
    }
  }, [layout, onFirstDraw]);

  const redraw = useCallback(() => {
    if (!frame.current) frame.current = requestAnimationFrame(paint);
  }, [paint]);

  const fit = useCallback(() => {
    const { width, height } = size.current;
    if (width === 0) return;
    t.current = fitTransform(graphBounds(layout.nodes), width, height);
    redraw();
  }, [layout, redraw]);

  // Canvas size follows its box, in device pixels.
  useEffect(() => {
    const stage = stageRef.current;
    const canvas = canvasRef.current;
    if (!stage || !canvas) return;
    const resize = () => {
      const width = stage.clientWidth;
      const height = stage.clientHeight;
      if (width === 0 || height === 0) return;
      const dpr = Math.min(2, window.devicePixelRatio || 1);
      size.current = { width, height };
      canvas.width = Math.round(width * dpr);
      canvas.height = Math.round(height * dpr);
      canvas.style.width = `${width}px`;
      canvas.style.height = `${height}px`;
      if (!fitted.current) {
        fitted.current = true;
        fit();
      } else redraw();
    };
    resize();
    const ro = new ResizeObserver(resize);
    ro.observe(stage);
    return () => ro.disconnect();
  }, [fit, redraw]);

  useEffect(() => {
    fitted.current = false;
    firstDrawn.current = false;
    setFocus(-1);
    fit();
  }, [layout, fit]);

  useEffect(() => {
    focusRef.current = focus;
    redraw();
  }, [focus, redraw]);

  // A theme change repaints in the new colours.
  useEffect(() => {
    const mo = new MutationObserver(() => {
      colours.current = null;
      redraw();
    });
    mo.observe(document.documentElement, { attributes: true, attributeFilter: ['data-theme'] });
    return () => mo.disconnect();
  }, [redraw]);

  useEffect(() => () => cancelAnimationFrame(frame.current), []);

  // Pan by dragging, focus by clicking; wheel zooms about the pointer.
  useEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas) return;
    let press: { x: number; y: number; tx: number; ty: number; moved: boolean } | null = null;
    const local = (e: PointerEvent | WheelEvent) => {
      const r = canvas.getBoundingClientRect();
      return { x: e.clientX - r.left, y: e.clientY - r.top };
    };
    const down = (e: PointerEvent) => {
      if (e.button !== 0) return;
      const p = local(e);
      press = { ...p, tx: t.current.x, ty: t.current.y, moved: false };
      canvas.setPointerCapture?.(e.pointerId);
    };
    const move = (e: PointerEvent) => {
      if (!press) return;
      const p = local(e);
      const dx = p.x - press.x;
      const dy = p.y - press.y;
      if (!press.moved && Math.hypot(dx, dy) < DRAG_THRESHOLD) return;
      if (!press.moved && layout.nodes.length > SNAPSHOT_MIN_NODES) {
        const img = document.createElement('canvas');
        img.width = canvas.width;
        img.height = canvas.height;
        img.getContext('2d')?.drawImage(canvas, 0, 0);
        snapshot.current = { img, t: { ...t.current } };
      }
      press.moved = true;
      t.current = { ...t.current, x: press.tx + dx, y: press.ty + dy };
      redraw();
    };
    const up = (e: PointerEvent) => {
      if (!press) return;
      const wasDrag = press.moved;
      press = null;
      if (wasDrag) {
        snapshot.current = null;
        redraw();
        return;
      }
      const p = local(e);
      setFocus(hitTest(layout.nodes, t.current, p.x, p.y));
    };
    const wheel = (e: WheelEvent) => {
      e.preventDefault();
      const p = local(e);
      t.current = zoomAt(t.current, Math.exp(-e.deltaY * 0.0015), p.x, p.y);
      redraw();
    };
    canvas.addEventListener('pointerdown', down);
    canvas.addEventListener('pointermove', move);
    canvas.addEventListener('pointerup', up);
    canvas.addEventListener('pointercancel', up);
    canvas.addEventListener('wheel', wheel, { passive: false });
    return () => {
      canvas.removeEventListener('pointerdown', down);
      canvas.removeEventListener('pointermove', move);
      canvas.removeEventListener('pointerup', up);
      canvas.removeEventListener('pointercancel', up);
      canvas.removeEventListener('wheel', wheel);
    };
  }, [layout, redraw]);

  const zoomBy = (f: number) => {
    const { width, height } = size.current;
    t.current = zoomAt(t.current, f, width / 2, height / 2);
    redraw();
  };

  const focusNode = (i: number, centre: boolean) => {
    setFocus(i);
    const d = layout.nodes[i];
    if (centre && d) {
      t.current = centreOn(t.current, d, size.current.width, size.current.height);
      redraw();
    }
  };

  const onKey = (e: KeyboardEvent<HTMLCanvasElement>) => {
    const n = order.length;
    if (n === 0) return;
    const at = order.indexOf(focus);
    let next: number | null = null;
    switch (e.key) {
      case 'ArrowRight':
      case 'ArrowDown':
        next = order[(at + 1) % n]!;
        break;
      case 'ArrowLeft':
      case 'ArrowUp':
        next = order[at <= 0 ? n - 1 : at - 1]!;
        break;
      case 'Home':
        next = order[0]!;
        break;
      case 'End':
        next = order[n - 1]!;
        break;
      case 'Escape':
        if (focus < 0) return;
        setFocus(-1);
        break;
      case '+':
      case '=':
        zoomBy(1.25);
        break;
      case '-':
        zoomBy(0.8);
        break;
      case '0':
        fit();
        break;
      default:
        return;
    }
    e.preventDefault();
    if (next !== null) focusNode(next, true);
  };

  const focused = focus >= 0 ? layout.nodes[focus] : undefined;
  const neighbourNames = focused
    ? (layout.neighbours[focus] ?? []).map((i) => layout.nodes[i]!.name)
    : [];
  const kinds = KIND_ORDER.filter((k) =>
    layout.nodes.some((d) =>
      k === 'other' ? !(d.kind in KIND_LABELS) || d.kind === 'other' : d.kind === k,
    ),
  );

  return (
    <div className="mgraph">
      <div className="mgraph__stage" ref={stageRef}>
        <canvas
          ref={canvasRef}
          className="mgraph__canvas"
          tabIndex={0}
          role="application"
          aria-label={`Memory graph: ${layout.nodes.length} nodes, ${layout.links.length} links`}
          aria-describedby={hintId}
          data-focus={focused?.id ?? ''}
          onKeyDown={onKey}
        />
        <p id={hintId} className="visually-hidden">
          Arrow keys move between nodes, Escape clears the focus, plus and minus zoom, 0 fits the
          graph. The node list beside the graph holds the same nodes.
        </p>
        <div className="mgraph__tools" role="toolbar" aria-label="Graph view">
          <button
            type="button"
            className="btn btn--ghost btn--icon"
            aria-label="Zoom in"
            title="Zoom in"
            onClick={() => zoomBy(1.25)}
          >
            <Icon name="plus" size={14} />
          </button>
          <button
            type="button"
            className="btn btn--ghost btn--icon"
            aria-label="Zoom out"
            title="Zoom out"
            onClick={() => zoomBy(0.8)}
          >
            <span aria-hidden="true">−</span>
          </button>
          <button type="button" className="btn btn--ghost" onClick={fit}>
            Fit
          </button>
        </div>
        <ul className="mgraph__legend" aria-label="Node kinds">
          {kinds.map((k) => (
            <li key={k}>
              <span className={`mgraph__swatch mgraph__swatch--${k}`} aria-hidden="true" />
              {KIND_LABELS[k]}
            </li>
          ))}
        </ul>
      </div>
      <aside className="mgraph__side" aria-label="Graph nodes">
        <div className="mgraph__focus" aria-live="polite">
          {focused ? (
            <>
              <h3 className="kv-subtitle">{focused.name}</h3>
              <p className="view__note">
                {[KIND_LABELS[focused.kind] ?? focused.kind, focused.system, `heat ${focused.heat}`]
                  .filter(Boolean)
                  .join(' · ')}
              </p>
              <p className="mgraph__neighbours">
                {neighbourNames.length > 0
                  ? `Linked to ${neighbourNames.length}: ${neighbourNames.join(', ')}`
                  : 'No links.'}
              </p>
            </>
          ) : (
            <p className="view__note">Choose a node to see what it is linked to.</p>
          )}
        </div>
        <ul className="mgraph__list" aria-label="Nodes by heat">
          {order.map((i) => {
            const d = layout.nodes[i]!;
            return (
              <li key={d.id}>
                <button
                  type="button"
                  className="mgraph__item"
                  aria-pressed={i === focus}
                  onClick={() => focusNode(i, true)}
                >
                  <span
                    className={`mgraph__swatch mgraph__swatch--${d.kind in KIND_LABELS ? d.kind : 'other'}`}
                    aria-hidden="true"
                  />
                  <span className="mgraph__name">{d.name}</span>
                  <span className="kv-row__aside">{d.heat}</span>
                </button>
              </li>
            );
          })}
        </ul>
      </aside>
    </div>
  );
}

import type { Bounds, GraphNode } from './layout';

/** Screen = graph × k + (x, y). */
export interface ViewTransform {
  x: number;
  y: number;
  k: number;
}

export const MIN_ZOOM = 0.05;
export const MAX_ZOOM = 8;

/** The transform that fits the bounds into a box of the given size, with a margin. */
export function fitTransform(b: Bounds, width: number, height: number, margin = 24): ViewTransform {
  const w = Math.max(1, b.maxX - b.minX);
  const h = Math.max(1, b.maxY - b.minY);
  const k = clampZoom(Math.min((width - 2 * margin) / w, (height - 2 * margin) / h));
  return {
    k,
    x: width / 2 - ((b.minX + b.maxX) / 2) * k,
    y: height / 2 - ((b.minY + b.maxY) / 2) * k,
  };
}

export const clampZoom = (k: number) =>
  Number.isFinite(k) && k > 0 ? Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, k)) : 1;

/** Zooms by a factor about a screen point, which stays where it is. */
export function zoomAt(t: ViewTransform, factor: number, px: number, py: number): ViewTransform {
  const k = clampZoom(t.k * factor);
  const f = k / t.k;
  return { k, x: px - (px - t.x) * f, y: py - (py - t.y) * f };
}

/** The node under a screen point (the topmost, i.e. last drawn), or -1. */
export function hitTest(
  nodes: readonly GraphNode[],
  t: ViewTransform,
  px: number,
  py: number,
): number {
  const gx = (px - t.x) / t.k;
  const gy = (py - t.y) / t.k;
  // A small node stays clickable when zoomed out: at least 6 screen pixels.
  const slack = 6 / t.k;
  let best = -1;
  let bestD = Infinity;
  for (let i = nodes.length - 1; i >= 0; i--) {
    const d = nodes[i]!;
    const dist = Math.hypot(d.x - gx, d.y - gy);
    if (dist <= Math.max(d.r, slack) && dist < bestD) {
      best = i;
      bestD = dist;
    }
  }
  return best;
}

/** Centres a node on screen at the current zoom. */
export function centreOn(
  t: ViewTransform,
  d: GraphNode,
  width: number,
  height: number,
): ViewTransform {
  return { k: t.k, x: width / 2 - d.x * t.k, y: height / 2 - d.y * t.k };
}

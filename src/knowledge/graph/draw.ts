import type { GraphLayout } from './layout';
import type { ViewTransform } from './view';

export interface GraphColours {
  background: string;
  link: string;
  linkFocus: string;
  label: string;
  ring: string;
  /** By node kind; `other` for the rest. */
  kinds: Record<string, string>;
}

export const KIND_ORDER = ['abap_object', 'config', 'concept', 'session', 'other'] as const;
export const KIND_LABELS: Record<string, string> = {
  abap_object: 'ABAP object',
  config: 'Configuration',
  concept: 'Concept',
  session: 'Session',
  other: 'Other',
};

/** Reads the theme's tokens from the element's computed style. */
export function themeColours(el: Element): GraphColours {
  const cs = getComputedStyle(el);
  const v = (name: string, dflt: string) => cs.getPropertyValue(name).trim() || dflt;
  return {
    background: v('--panel', '#ffffff'),
    link: v('--line', '#c9ccd3'),
    linkFocus: v('--ink-dim', '#5b6270'),
    label: v('--ink', '#1c1f24'),
    ring: v('--accent', v('--red', '#c0392b')),
    kinds: {
      abap_object: v('--graph-abap', '#2f6fb0'),
      config: v('--graph-config', '#b07d2f'),
      concept: v('--graph-concept', '#3f8f5a'),
      session: v('--graph-session', '#8a4fb0'),
      other: v('--graph-other', '#6b7280'),
    },
  };
}

export interface DrawState {
  width: number;
  height: number;
  dpr: number;
  t: ViewTransform;
  focus: number;
}

/**
 * Draws the whole graph. Links are batched into one path per style, and labels
 * are drawn only where they can be read, so a large graph pans smoothly.
 */
export function drawGraph(
  ctx: CanvasRenderingContext2D,
  g: GraphLayout,
  s: DrawState,
  c: GraphColours,
): void {
  const { t, dpr } = s;
  ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
  ctx.fillStyle = c.background;
  ctx.fillRect(0, 0, s.width, s.height);
  ctx.setTransform(dpr * t.k, 0, 0, dpr * t.k, dpr * t.x, dpr * t.y);

  const focusSet = new Set<number>(s.focus >= 0 ? [s.focus, ...(g.neighbours[s.focus] ?? [])] : []);
  const focused = s.focus >= 0 ? g.nodes[s.focus] : undefined;

  // Link width follows weight, in a few bands so each band is one stroke.
  ctx.strokeStyle = c.link;
  ctx.globalAlpha = focused ? 0.35 : 0.8;
  const byBand = new Map<number, number[]>();
  g.links.forEach((l, i) => {
    const band = Math.min(4, Math.ceil(l.weight / 2.5));
    const list = byBand.get(band);
    if (list) list.push(i);
    else byBand.set(band, [i]);
  });
  for (const [band, idx] of byBand) {
    ctx.lineWidth = (0.6 + band * 0.6) / Math.sqrt(t.k);
    ctx.beginPath();
    for (const i of idx) {
      const l = g.links[i]!;
      ctx.moveTo(l.source.x, l.source.y);
      ctx.lineTo(l.target.x, l.target.y);
    }
    ctx.stroke();
  }
  if (focused) {
    ctx.globalAlpha = 1;
    ctx.strokeStyle = c.linkFocus;
    ctx.lineWidth = 2 / t.k;
    ctx.beginPath();
    for (const l of g.links) {
      if (l.source === focused || l.target === focused) {
        ctx.moveTo(l.source.x, l.source.y);
        ctx.lineTo(l.target.x, l.target.y);
      }
    }
    ctx.stroke();
  }

  // Nodes, one fill per kind.
  const byKind = new Map<string, number[]>();
  g.nodes.forEach((d, i) => {
    const k = d.kind in c.kinds ? d.kind : 'other';
    const list = byKind.get(k);
    if (list) list.push(i);
    else byKind.set(k, [i]);
  });
  for (const [kind, idx] of byKind) {
    ctx.fillStyle = c.kinds[kind] ?? c.kinds.other!;
    ctx.globalAlpha = 1;
    ctx.beginPath();
    for (const i of idx) {
      if (focused && !focusSet.has(i)) continue;
      const d = g.nodes[i]!;
      ctx.moveTo(d.x + d.r, d.y);
      ctx.arc(d.x, d.y, d.r, 0, 2 * Math.PI);
    }
    ctx.fill();
    if (focused) {
      ctx.globalAlpha = 0.3;
      ctx.beginPath();
      for (const i of idx) {
        if (focusSet.has(i)) continue;
        const d = g.nodes[i]!;
        ctx.moveTo(d.x + d.r, d.y);
        ctx.arc(d.x, d.y, d.r, 0, 2 * Math.PI);
      }
      ctx.fill();
    }
  }
  ctx.globalAlpha = 1;

  if (focused) {
    ctx.strokeStyle = c.ring;
    ctx.lineWidth = 3 / t.k;
    ctx.beginPath();
    ctx.arc(focused.x, focused.y, focused.r + 4 / t.k, 0, 2 * Math.PI);
    ctx.stroke();
  }

  // Labels in screen space: only for nodes big enough on screen, the focus and its neighbours.
  ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
  ctx.fillStyle = c.label;
  ctx.font = '12px Inter, system-ui, sans-serif';
  ctx.textBaseline = 'middle';
  const few = g.nodes.length <= 60;
  g.nodes.forEach((d, i) => {
    const sr = d.r * t.k;
    if (!(focusSet.has(i) || (few && sr >= 5) || sr >= 14)) return;
    const x = d.x * t.k + t.x;
    const y = d.y * t.k + t.y;
    if (x < -200 || y < -20 || x > s.width + 20 || y > s.height + 20) return;
    ctx.fillText(d.name, x + sr + 4, y);
  });
}

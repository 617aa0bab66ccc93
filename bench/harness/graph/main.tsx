// The memory graph at benchmark size: a synthetic graph of clustered nodes, laid out and
// drawn by the application's own graph. The title reports "harness ready <layout ms>
// <first draw ms> <webgl|no-webgl>"; with `autopan`, a pan driven from inside the page
// follows and "harness done <layout> <draw> <p95 frame ms> <median frame ms>" ends it.
import { createRoot } from 'react-dom/client';
import type { MindGraph } from '../../../src/api';
import MemoryGraph from '../../../src/knowledge/graph/MemoryGraph';
import '../../../src/styles/index.css';

const q = new URLSearchParams(location.search);
const NODES = Number(q.get('nodes') ?? 2000);
const LINKS = Number(q.get('links') ?? 4000);

function lcg(seed: number) {
  let s = seed >>> 0;
  return () => (s = (s * 1664525 + 1013904223) >>> 0) / 4294967296;
}

/** Communities of about 40 nodes; most links stay inside one, some cross. */
function syntheticGraph(n: number, m: number): MindGraph {
  const rnd = lcg(42);
  const kinds = ['abap_object', 'config', 'concept', 'session'];
  const nodes = Array.from({ length: n }, (_, i) => ({
    id: `n${i}`,
    kind: kinds[i % 4],
    name: `OBJECT_${i}`,
    system: ['DEV', 'QA', 'PRD'][i % 3],
    heat: 1 + Math.floor(rnd() * 15),
  }));
  const links = [];
  const seen = new Set<string>();
  while (links.length < m) {
    const s = Math.floor(rnd() * n);
    const local = rnd() < 0.85;
    const base = Math.floor(s / 40) * 40;
    const t = local ? Math.min(n - 1, base + Math.floor(rnd() * 40)) : Math.floor(rnd() * n);
    const key = s < t ? `${s}-${t}` : `${t}-${s}`;
    if (s === t || seen.has(key)) continue;
    seen.add(key);
    links.push({
      source: `n${s}`,
      target: `n${t}`,
      kind: 'references',
      weight: 1 + Math.floor(rnd() * 9),
    });
  }
  return { nodes, links };
}

const frames: number[] = [];
let recording = false;
let last = 0;
function tick(t: number) {
  if (recording) {
    if (last) frames.push(t - last);
    last = t;
    requestAnimationFrame(tick);
  }
}
(window as unknown as { __harness: unknown }).__harness = {
  startFrames() {
    frames.length = 0;
    last = 0;
    recording = true;
    requestAnimationFrame(tick);
  },
  stopFrames() {
    recording = false;
    return frames.slice();
  },
};

const webgl = typeof WebGLRenderingContext !== 'undefined' ? 'webgl' : 'no-webgl';

/** The graph's topmost drawing surface at the middle of the window. */
function surface(): Element {
  const x = innerWidth / 2;
  const y = innerHeight / 2;
  return document.elementFromPoint(x, y) ?? document.body;
}

/**
 * A pan driven from inside the page, one move per frame, for engines without a test
 * driver (the desktop shell's web view). Pointer and mouse events both go out, so either
 * renderer's own input handling moves the view.
 */
async function autoPan(): Promise<number[]> {
  const el = surface();
  const x0 = innerWidth / 2;
  const y0 = innerHeight / 2;
  const fire = (type: string, x: number, y: number, target: EventTarget) => {
    const init = {
      clientX: x,
      clientY: y,
      bubbles: true,
      cancelable: true,
      button: 0,
      buttons: 1,
      pointerId: 1,
      isPrimary: true,
    };
    if (type.startsWith('pointer')) target.dispatchEvent(new PointerEvent(type, init));
    else target.dispatchEvent(new MouseEvent(type, init));
  };
  fire('pointerdown', x0, y0, el);
  fire('mousedown', x0, y0, el);
  const times: number[] = [];
  let last = 0;
  for (let step = 1; step <= 120; step++) {
    const t = await new Promise<number>((r) => requestAnimationFrame(r));
    if (last) times.push(t - last);
    last = t;
    const x = x0 + Math.sin(step / 10) * 200;
    const y = y0 + Math.cos(step / 14) * 120;
    fire('pointermove', x, y, el);
    fire('mousemove', x, y, el);
  }
  fire('pointerup', x0, y0, el);
  fire('mouseup', x0, y0, el);
  return times;
}

function pct(xs: number[], p: number) {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.max(0, Math.ceil((p / 100) * s.length) - 1))] ?? 0;
}

const ready = (layout: number, draw: number) =>
  requestAnimationFrame(() => {
    document.title = `harness ready ${layout.toFixed(1)} ${draw.toFixed(1)} ${webgl}`;
    if (!q.has('autopan')) return;
    void autoPan().then((frames) => {
      document.title = `harness done ${layout.toFixed(1)} ${draw.toFixed(1)} ${pct(frames, 95).toFixed(1)} ${pct(frames, 50).toFixed(1)} ${webgl}`;
    });
  });

const graph = syntheticGraph(NODES, LINKS);
const root = document.getElementById('root')!;

createRoot(root).render(
  <div style={{ flex: 1, padding: 8 }}>
    <MemoryGraph graph={graph} onFirstDraw={(ms) => ready(ms.layout, ms.draw)} />
  </div>,
);

// Harness page of the flow benchmarks: the canvas editor over a generated definition, and the
// grammar check over definitions of growing size.
import { useState } from 'react';
import { createRoot } from 'react-dom/client';
import '../../../src/styles/index.css';
import FlowCanvasEditor from '../../../src/flow/canvas/FlowCanvasEditor';
import type { Definition, Node } from '../../../src/flow/model';
import { validate } from '../../../src/flow/model';

/** A chain trigger → ai… → visualization of `n` nodes on a grid, plus `extra` skip edges. */
function generate(n: number, extra: number, cols = 25): Definition {
  const nodes: Node[] = [];
  for (let i = 0; i < n; i++) {
    const kind =
      i === 0
        ? 'schedule-trigger'
        : i === n - 1
          ? 'visualization'
          : i % 3 === 0
            ? 'landscape'
            : 'ai';
    const config =
      kind === 'ai' ? { text: `Step ${i}: summarise the failed jobs of the previous step.` } : {};
    nodes.push({
      id: `n${i}`,
      kind,
      config,
      position: { x: (i % cols) * 220, y: Math.floor(i / cols) * 140 },
    });
  }
  const edges = [];
  for (let i = 0; i + 1 < n; i++) edges.push({ source: `n${i}`, target: `n${i + 1}` });
  // Distinct skip edges i → i+2, spread along the chain.
  const stride = Math.max(1, Math.floor((n - 3) / Math.max(1, extra)));
  for (let k = 0; k < extra && 1 + k * stride + 2 < n; k++) {
    const s = 1 + k * stride;
    edges.push({ source: `n${s}`, target: `n${s + 2}` });
  }
  return { id: 'flow-bench', name: 'Bench', version: 1, nodes, edges };
}

let commits = 0;
function App({ start }: { start: Definition }) {
  const [def, setDef] = useState(start);
  return (
    <div style={{ padding: 8 }}>
      <FlowCanvasEditor
        definition={def}
        onChange={(d) => {
          commits++;
          setDef(d);
        }}
      />
    </div>
  );
}

const params = new URLSearchParams(location.search);
const n = Number(params.get('nodes') ?? 500);
const extra = Number(params.get('extra') ?? 101);

declare global {
  interface Window {
    __harness: {
      commits: () => number;
      timeValidate: (nodes: number, reps: number) => number[];
      startFrames: () => void;
      stopFrames: () => number[];
    };
  }
}

let frames: number[] = [];
let sampling = false;
window.__harness = {
  commits: () => commits,
  timeValidate(nodes, reps) {
    const def = generate(nodes, Math.round(nodes * 0.2));
    validate(def);
    const out: number[] = [];
    // Batches of ten, since the page's clock is coarse.
    for (let r = 0; r < reps; r++) {
      const t0 = performance.now();
      for (let k = 0; k < 10; k++) validate(def);
      out.push((performance.now() - t0) / 10);
    }
    return out;
  },
  startFrames() {
    frames = [];
    sampling = true;
    let last = performance.now();
    const tick = (t: number) => {
      if (!sampling) return;
      frames.push(t - last);
      last = t;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame((t) => {
      last = t;
      requestAnimationFrame(tick);
    });
  },
  stopFrames() {
    sampling = false;
    return frames;
  },
};

const mountedAt = performance.now();
createRoot(document.getElementById('root')!).render(<App start={generate(n, extra)} />);
// Ready once every mounted node has been measured and shown (nodes outside the view are not
// mounted), and the set has held for a frame, so the first fit of the view is done.
let last = -1;
const poll = () => {
  const mounted = document.querySelectorAll('.react-flow__node').length;
  const shown = document.querySelectorAll(
    '.react-flow__node:not([style*="visibility: hidden"])',
  ).length;
  if (mounted > 0 && shown === mounted && mounted === last)
    document.title = `harness ready ${(performance.now() - mountedAt).toFixed(1)}`;
  else {
    last = shown === mounted ? mounted : -1;
    requestAnimationFrame(poll);
  }
};
requestAnimationFrame(poll);

// Harness page of the grammar check: validate over generated definitions of growing size.
import { validate } from '../../../src/flow/model';
import { generateFlow } from '../shared/flowData';

declare global {
  interface Window {
    __harness: { timeValidate: (nodes: number, reps: number) => number[] };
  }
}

window.__harness = {
  timeValidate(nodes, reps) {
    const def = generateFlow(nodes, Math.round(nodes * 0.2));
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
};
document.title = 'harness ready';

// Lays a large graph out off the main thread, so the page stays responsive meanwhile.
import type { MindGraph } from '../../api';
import { layoutGraph } from './layout';

self.onmessage = (e: MessageEvent<{ graph: MindGraph }>) => {
  const g = layoutGraph(e.data.graph);
  const xy = new Float64Array(g.nodes.length * 2);
  g.nodes.forEach((n, i) => {
    xy[2 * i] = n.x;
    xy[2 * i + 1] = n.y;
  });
  (self as unknown as Worker).postMessage({ xy }, [xy.buffer]);
};

#!/usr/bin/env node
// Flow canvas in headless Chromium: load and drag a 500-node, 600-edge flow (frame times from
// requestAnimationFrame while dragging), and the grammar check at growing sizes.
import path from 'node:path';
import { buildHarness } from './lib/build.mjs';
import { launchChromium, VIEWPORT } from './lib/chromium.mjs';
import { median, percentile } from './lib/stats.mjs';

const NODES = 500;
const EXTRA_EDGES = 101; // with the 499 edges of the chain: 600
const LOADS = 3;
const DRAGS = 9;

const harness = await buildHarness(path.join(import.meta.dirname, 'harness/flow'));
const browser = await launchChromium().catch(async (e) => {
  await harness.close();
  throw e;
});
try {
  const page = await browser.newPage({ viewport: VIEWPORT });
  const load = async (nodes, extra) => {
    const ms = [];
    for (let i = 0; i < LOADS; i++) {
      await page.goto(`${harness.url}?nodes=${nodes}&extra=${extra}`);
      await page.waitForFunction(() => document.title.startsWith('harness ready'), null, {
        timeout: 60_000,
      });
      ms.push(Number((await page.title()).split(' ').pop()));
    }
    return median(ms);
  };
  // The same-run reference: a small flow. The large one loads last, for the drags below.
  const smallLoad = await load(50, 10);
  const bigLoad = await load(NODES, EXTRA_EDGES);
  const edges = await page.locator('.react-flow__edge').count();

  const p95s = [];
  const medians = [];
  const worst = [];
  const slow = [];
  let committed = 0;
  for (let d = 0; d < DRAGS; d++) {
    // A node near the middle of the view, so the whole drag stays on screen.
    const box = await page.evaluate(() => {
      const cx = innerWidth / 2;
      const cy = innerHeight / 2;
      let best = null;
      for (const el of document.querySelectorAll('.react-flow__node')) {
        const r = el.getBoundingClientRect();
        const dist = Math.hypot(r.x + r.width / 2 - cx, r.y + r.height / 2 - cy);
        if (!best || dist < best.dist) best = { dist, x: r.x + r.width / 2, y: r.y + r.height / 2 };
      }
      return best;
    });
    const before = await page.evaluate(() => window.__harness.commits());
    await page.mouse.move(box.x, box.y);
    await page.mouse.down();
    await page.evaluate(() => window.__harness.startFrames());
    for (let step = 1; step <= 90; step++) {
      await page.mouse.move(box.x + step * 3, box.y + Math.sin(step / 8) * 40);
    }
    const frames = await page.evaluate(() => window.__harness.stopFrames());
    await page.mouse.up();
    await page
      .waitForFunction((b) => window.__harness.commits() > b, before, { timeout: 5_000 })
      .catch(() => {});
    committed += (await page.evaluate(() => window.__harness.commits())) - before;
    p95s.push(percentile(frames, 95));
    medians.push(median(frames));
    worst.push(Math.max(...frames));
    slow.push(frames.filter((f) => f > 20).length / frames.length);
  }

  const sizes = [1250, 2500, 5000];
  const validateMs = await page.evaluate(
    (ns) => ns.map((n) => window.__harness.timeValidate(n, 15)),
    sizes,
  );
  const perSize = validateMs.map((runs) => median(runs));

  console.log(
    `Flow canvas with ${NODES} nodes and ${NODES - 1 + EXTRA_EDGES} edges, ${edges} of them in view (headless Chromium, 1280×800):`,
  );
  console.log(
    `  load until every node in view is measured and shown: ${bigLoad.toFixed(0)} ms (median of ${LOADS}); 50 nodes ${smallLoad.toFixed(0)} ms; ratio ${(bigLoad / smallLoad).toFixed(2)}× (goal ≤ 2×)`,
  );
  console.log(
    `  drag frame time, 95th percentile: ${median(p95s).toFixed(1)} ms (median of ${DRAGS} drags); ${(median(p95s) / 16.7).toFixed(2)}× a 60 Hz frame`,
  );
  console.log(
    `  drag frame time, median:          ${median(medians).toFixed(1)} ms; worst frame ${median(worst).toFixed(1)} ms`,
  );
  console.log(`  frames over 20 ms while dragging: ${(median(slow) * 100).toFixed(1)} %`);
  console.log(
    `  commits per drag: ${(committed / DRAGS).toFixed(1)} (one, at the end of the drag)`,
  );
  console.log('Validate (median of 15 runs each):');
  sizes.forEach((n, i) =>
    console.log(`  ${String(n).padStart(5)} nodes: ${perSize[i].toFixed(2)} ms`),
  );
  console.log(
    `  5,000 / 1,250 = ${(perSize[2] / perSize[0]).toFixed(2)}× for 4× the nodes (linear is 4×)`,
  );
} finally {
  await browser.close();
  await harness.close();
}

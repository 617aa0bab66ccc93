#!/usr/bin/env node
// Flow canvas in headless Chromium: load and drag a 500-node, 600-edge flow (frame times from
// requestAnimationFrame while dragging), and the grammar check at growing sizes.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { chromium } from 'playwright-core';
import { buildFlowHarness } from './harness/flow/build.mjs';

const NODES = 500;
const EXTRA_EDGES = 101; // with the 499 edges of the chain: 600
const LOADS = 3;
const DRAGS = 9;

function chromiumPath() {
  if (process.env.CHROMIUM && existsSync(process.env.CHROMIUM)) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      const p = execFileSync('which', [name], { encoding: 'utf8' }).trim();
      if (p) return p;
    } catch {
      /* next */
    }
  }
  throw new Error("Chromium not found: install Debian's `chromium` or set CHROMIUM");
}

function median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
}

function percentile(xs, p) {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.ceil((p / 100) * s.length) - 1)];
}

const harness = await buildFlowHarness();
const browser = await chromium.launch({
  executablePath: chromiumPath(),
  args: [
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ],
});
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  const loads = [];
  for (let i = 0; i < LOADS; i++) {
    await page.goto(`${harness.url}?nodes=${NODES}&extra=${EXTRA_EDGES}`);
    await page.waitForFunction(() => document.title.startsWith('harness ready'), null, {
      timeout: 60_000,
    });
    loads.push(Number((await page.title()).split(' ').pop()));
  }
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

  console.log(`flow canvas with ${NODES} nodes and ${edges} edges (headless Chromium, 1280×800):`);
  console.log(
    `  load until every node is measured and shown: ${median(loads).toFixed(0)} ms (median of ${LOADS})`,
  );
  console.log(
    `  drag frame time, 95th percentile: ${median(p95s).toFixed(1)} ms (median of ${DRAGS} drags)`,
  );
  console.log(
    `  drag frame time, median:          ${median(medians).toFixed(1)} ms; worst frame ${median(worst).toFixed(1)} ms`,
  );
  console.log(`  frames over 20 ms while dragging: ${(median(slow) * 100).toFixed(1)} %`);
  console.log(
    `  commits per drag: ${(committed / DRAGS).toFixed(1)} (one, at the end of the drag)`,
  );
  console.log('validate (median of 15 runs each):');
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

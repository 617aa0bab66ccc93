#!/usr/bin/env node
// The flow canvas in the application itself (built as `make web` builds it, on the demo bridge
// with the bench's flows, headless Chromium): opening a 500-node, 600-edge flow against a
// 50-node one in the same run, frame times while dragging one of its nodes, and commits per
// drag; then the grammar check at growing sizes (`harness/flow`).
import path from 'node:path';
import { buildApp } from './lib/app.mjs';
import { buildHarness } from './lib/build.mjs';
import { launchChromium, VIEWPORT } from './lib/chromium.mjs';
import { median, percentile } from './lib/stats.mjs';

const RUNS = Number(process.env.RUNS ?? 5);
const DRAGS = Number(process.env.DRAGS ?? 3); // per run
const FRAME = 1000 / 60;
const BIG = { name: 'Bench flow 500', nodes: 500, edges: 600 };
const SMALL = { name: 'Bench flow 50', nodes: 50, edges: 59 };

/**
 * Counts the definitions the canvas hands to the page: a stand-in for the developer tools' hook
 * sees every React commit, and each commit that gives the canvas editor a new `definition` is
 * one commit of the flow.
 */
function commitCounter() {
  const c = { fiber: null, defs: new WeakSet(), count: 0 };
  const see = () => {
    for (const f of [c.fiber, c.fiber?.alternate]) {
      const d = f?.memoizedProps?.definition;
      if (d && !c.defs.has(d)) {
        c.defs.add(d);
        c.count++;
      }
    }
  };
  c.track = () => {
    const el = document.querySelector('.flow-canvas');
    const key = el && Object.keys(el).find((k) => k.startsWith('__reactFiber$'));
    let f = key ? el[key] : null;
    while (f && !(f.memoizedProps?.definition && f.memoizedProps?.onChange)) f = f.return;
    c.fiber = f;
    see();
    c.count = 0;
  };
  window.__flowCommits = c;
  window.__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
    supportsFiber: true,
    isDisabled: false,
    renderers: new Map(),
    inject: () => 1,
    checkDCE() {},
    onScheduleFiberRoot() {},
    onCommitFiberUnmount() {},
    onPostCommitFiberRoot() {},
    onCommitFiberRoot() {
      if (c.fiber) see();
    },
  };
}

/**
 * Opens a published flow's canvas: select it in the list, then "Edit", timed from the click
 * until the mounted nodes, the view and every edge's path have held for a frame (nodes outside
 * the view are not mounted; a node is drawn with an estimated box until it is measured).
 */
async function openFlow(page, name) {
  await page
    .locator('.flow-page__item', {
      has: page.locator('.flow-page__item-name', { hasText: new RegExp(`^${name}$`) }),
    })
    .click();
  const edit = page.getByRole('button', { name: 'Edit', exact: true });
  await edit.waitFor();
  await page.waitForTimeout(200);
  const ms = await page.evaluate(
    () =>
      new Promise((resolve) => {
        const edit = [...document.querySelectorAll('.flow-page__actions button')].find(
          (b) => b.textContent === 'Edit',
        );
        // What is drawn: the mounted nodes (null while one is still hidden for measuring), the
        // view, and every edge's path, which moves when a measured handle differs from the
        // estimate the canvas drew with.
        const drawn = () => {
          const nodes = document.querySelectorAll('.react-flow__node');
          if (nodes.length === 0) return null;
          for (const n of nodes) if (n.style.visibility === 'hidden') return null;
          const view = document.querySelector('.react-flow__viewport').style.transform;
          let key = `${nodes.length} ${view}`;
          for (const p of document.querySelectorAll('.react-flow__edge-path'))
            key += p.getAttribute('d');
          return key;
        };
        const t0 = performance.now();
        edit.click();
        let last = null;
        const poll = () => {
          const now = drawn();
          if (now !== null && now === last) resolve(performance.now() - t0);
          else {
            last = now;
            requestAnimationFrame(poll);
          }
        };
        requestAnimationFrame(poll);
      }),
  );
  const mounted = await page.evaluate(() => ({
    nodes: document.querySelectorAll('.react-flow__node').length,
    edges: document.querySelectorAll('.react-flow__edge').length,
    elements: document.querySelectorAll('.flow-canvas *').length,
  }));
  return { ms, mounted };
}

/** Frame times while dragging the node nearest the middle of the canvas, and its commits. */
async function dragOnce(page) {
  const box = await page.evaluate(() => {
    const s = document.querySelector('.flow-canvas__surface').getBoundingClientRect();
    const cx = s.x + s.width / 2;
    const cy = s.y + s.height / 2;
    let best = null;
    for (const el of document.querySelectorAll('.react-flow__node')) {
      const r = el.getBoundingClientRect();
      const dist = Math.hypot(r.x + r.width / 2 - cx, r.y + r.height / 2 - cy);
      if (!best || dist < best.dist) best = { dist, x: r.x + r.width / 2, y: r.y + r.height / 2 };
    }
    return best;
  });
  await page.evaluate(() => window.__flowCommits.track());
  await page.mouse.move(box.x, box.y);
  await page.mouse.down();
  await page.evaluate(() => {
    window.__frames = [];
    window.__sampling = true;
    let last;
    const tick = (t) => {
      if (!window.__sampling) return;
      window.__frames.push(t - last);
      last = t;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame((t) => {
      last = t;
      requestAnimationFrame(tick);
    });
  });
  for (let step = 1; step <= 90; step++)
    await page.mouse.move(box.x + step * 3, box.y + Math.sin(step / 8) * 40);
  const frames = await page.evaluate(() => {
    window.__sampling = false;
    return window.__frames;
  });
  await page.mouse.up();
  await page
    .waitForFunction(() => window.__flowCommits.count > 0, null, { timeout: 5_000 })
    .catch(() => {});
  await page.waitForTimeout(300);
  const commits = await page.evaluate(() => window.__flowCommits.count);
  return { frames, commits };
}

async function run(browser, url) {
  const page = await browser.newPage({ viewport: VIEWPORT });
  await page.addInitScript(commitCounter);
  await page.goto(`${url}?demo=1&flows=1`);
  await page
    .getByRole('navigation', { name: 'Main' })
    .getByRole('button', { name: 'Flow' })
    .click({ timeout: 120_000 });
  // The canvas code loads on its first use: open the seed flow first, so both figures below
  // time the canvas and not the download.
  await openFlow(page, 'Failed Jobs Briefing');
  const small = await openFlow(page, SMALL.name);
  const big = await openFlow(page, BIG.name);
  const drags = [];
  for (let d = 0; d < DRAGS; d++) drags.push(await dragOnce(page));
  await page.close();
  return { small, big, drags };
}

const app = await buildApp();
const harness = await buildHarness(path.join(import.meta.dirname, 'harness/flow'));
let browser;
try {
  browser = await launchChromium();
  const runs = [];
  for (let i = 0; i < RUNS; i++) runs.push(await run(browser, app.url));

  const bigMs = median(runs.map((r) => r.big.ms));
  const smallMs = median(runs.map((r) => r.small.ms));
  const loadRatio = median(runs.map((r) => r.big.ms / r.small.ms));
  const drags = runs.flatMap((r) => r.drags);
  const p95 = median(drags.map((d) => percentile(d.frames, 95)));
  const p50 = median(drags.map((d) => median(d.frames)));
  const worst = median(drags.map((d) => Math.max(...d.frames)));
  const slow = median(drags.map((d) => d.frames.filter((f) => f > 20).length / d.frames.length));
  const commits = drags.map((d) => d.commits);
  const m = runs[runs.length - 1].big.mounted;

  console.log(
    `Flow canvas in the application (?demo=1, headless Chromium ${VIEWPORT.width}×${VIEWPORT.height}, median of ${RUNS} runs):`,
  );
  console.log(
    `  open the ${BIG.nodes}-node / ${BIG.edges}-edge flow:      ${bigMs.toFixed(0)} ms until every mounted node, the view and the edges hold for a frame (${m.nodes} nodes, ${m.edges} edges, ${m.elements} elements mounted)`,
  );
  console.log(
    `  open the ${SMALL.nodes}-node / ${SMALL.edges}-edge flow (reference): ${smallMs.toFixed(0)} ms; ratio ${loadRatio.toFixed(2)}× (median of the runs' ratios; goal ≤ 2×)`,
  );
  console.log(
    `  drag frame p95: ${p95.toFixed(1)} ms (median of ${drags.length} drags); ${(p95 / FRAME).toFixed(2)}× a 60 Hz frame of ${FRAME.toFixed(1)} ms (goal ≤ 1×)`,
  );
  console.log(
    `  drag frame median ${p50.toFixed(1)} ms; worst frame ${worst.toFixed(1)} ms; frames over 20 ms ${(slow * 100).toFixed(1)} %`,
  );
  console.log(
    `  commits per drag: ${commits.join(' ')} (one each, at the end of the drag: ${commits.every((c) => c === 1) ? 'yes' : 'no'})`,
  );

  const page = await browser.newPage({ viewport: VIEWPORT });
  await page.goto(harness.url);
  await page.waitForFunction(() => document.title === 'harness ready');
  const sizes = [1250, 2500, 5000];
  const validateMs = await page.evaluate(
    (ns) => ns.map((n) => window.__harness.timeValidate(n, 15)),
    sizes,
  );
  const perSize = validateMs.map((r) => median(r));
  console.log('Validate (median of 15 runs each):');
  sizes.forEach((n, i) =>
    console.log(`  ${String(n).padStart(5)} nodes: ${perSize[i].toFixed(2)} ms`),
  );
  console.log(
    `  5,000 / 1,250 = ${(perSize[2] / perSize[0]).toFixed(2)}× for 4× the nodes (linear is 4×)`,
  );
} finally {
  await browser?.close();
  await app.close();
  await harness.close();
}

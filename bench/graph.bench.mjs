#!/usr/bin/env node
// The memory graph at 2,000 nodes and 4,000 links: layout time (in its worker) and first-draw
// time of a fresh page, and frame times while panning it:
//  - in headless Chromium, panned with the mouse;
//  - in WebKitGTK 4.1 (the desktop shell's web view) under a private Xvfb, panned from inside
//    the page; skipped, saying why, without gcc, the WebKitGTK headers or Xvfb.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { buildHarness } from './lib/build.mjs';
import { launchChromium, VIEWPORT } from './lib/chromium.mjs';
import { median, percentile } from './lib/stats.mjs';

const NODES = 2000;
const LINKS = 4000;
const LOADS = Number(process.env.LOADS ?? 5);
const PANS = Number(process.env.PANS ?? 7);
const QUERY = `nodes=${NODES}&links=${LINKS}`;

const harness = await buildHarness(path.join(import.meta.dirname, 'harness/graph'));

async function chromium() {
  const browser = await launchChromium();
  try {
    const page = await browser.newPage({ viewport: VIEWPORT });
    const layouts = [];
    const draws = [];
    for (let i = 0; i < LOADS; i++) {
      await page.goto(`${harness.url}?${QUERY}`);
      await page.waitForFunction(() => document.title.startsWith('harness ready'), null, {
        timeout: 120_000,
      });
      const [, , layout, draw] = (await page.title()).split(' ');
      layouts.push(Number(layout));
      draws.push(Number(draw));
    }
    const b = await page.locator('.mgraph__canvas').boundingBox();
    const p95s = [];
    const medians = [];
    for (let p = 0; p < PANS; p++) {
      const x = b.x + b.width / 2;
      const y = b.y + b.height / 2;
      await page.mouse.move(x, y);
      await page.mouse.down();
      await page.evaluate(() => window.__harness.startFrames());
      for (let step = 1; step <= 90; step++) {
        await page.mouse.move(x + Math.sin(step / 10) * 200, y + Math.cos(step / 14) * 120);
      }
      const frames = await page.evaluate(() => window.__harness.stopFrames());
      await page.mouse.up();
      p95s.push(percentile(frames, 95));
      medians.push(median(frames));
    }
    return {
      layout: median(layouts),
      draw: median(draws),
      p95: median(p95s),
      med: median(medians),
    };
  } finally {
    await browser.close();
  }
}

function webkitProbe(dir) {
  const flags = spawnSync('pkg-config', ['--cflags', '--libs', 'webkit2gtk-4.1'], {
    encoding: 'utf8',
  });
  if (flags.status !== 0) return { skip: 'no webkit2gtk-4.1 development files (pkg-config)' };
  if (spawnSync('which', ['Xvfb']).status !== 0) return { skip: 'no Xvfb' };
  const out = path.join(dir, 'probe');
  const src = path.join(import.meta.dirname, 'harness/webkit/probe.c');
  const cc = spawnSync('gcc', ['-O2', '-o', out, src, ...flags.stdout.trim().split(/\s+/)], {
    encoding: 'utf8',
  });
  return cc.status === 0
    ? { probe: out }
    : { skip: `probe did not build: ${cc.stderr.slice(0, 200)}` };
}

function runProbe(probe, display, url) {
  return new Promise((resolve) => {
    // Spawned, not run synchronously: the harness server lives in this process.
    const p = spawn(probe, [url, '180'], { env: { ...process.env, DISPLAY: display } });
    let out = '';
    p.stdout.on('data', (d) => (out += d));
    p.on('close', (code) => resolve(code === 0 ? out.trim().split('\n').pop() : null));
  });
}

async function webkit() {
  const dir = mkdtempSync(path.join(tmpdir(), 'tovi-bench-webkit-'));
  const built = webkitProbe(dir);
  if (built.skip) {
    rmSync(dir, { recursive: true, force: true });
    return built;
  }
  const display = `:${200 + (process.pid % 50)}`;
  const xvfb = spawn('Xvfb', [display, '-screen', '0', '1280x800x24', '-nolisten', 'tcp'], {
    stdio: 'ignore',
  });
  try {
    await new Promise((r) => setTimeout(r, 1000));
    const rows = [];
    for (let i = 0; i < Math.min(LOADS, 3); i++) {
      const line = await runProbe(built.probe, display, `${harness.url}?${QUERY}&autopan=1`);
      if (!line) return { skip: 'the probe did not finish' };
      rows.push(line.split(' ').slice(2));
    }
    const col = (i) => median(rows.map((r) => Number(r[i])));
    return {
      layout: col(0),
      draw: col(1),
      p95: col(2),
      med: col(3),
      webgl: rows[0][4],
      runs: rows.length,
    };
  } finally {
    xvfb.kill();
    rmSync(dir, { recursive: true, force: true });
  }
}

try {
  console.log(
    `Memory graph, ${NODES} nodes and ${LINKS} links (canvas 2D, d3-force layout in a worker):`,
  );
  const c = await chromium();
  console.log(`  headless Chromium, ${VIEWPORT.width}×${VIEWPORT.height}:`);
  console.log(
    `    layout: ${c.layout.toFixed(0)} ms, first draw: ${c.draw.toFixed(1)} ms (median of ${LOADS} loads)`,
  );
  console.log(
    `    frame time while panning: p95 ${c.p95.toFixed(1)} ms, median ${c.med.toFixed(1)} ms (median of ${PANS} pans)`,
  );
  const w = await webkit();
  if (w.skip) console.log(`  WebKitGTK: skipped (${w.skip})`);
  else {
    console.log(
      `  WebKitGTK 4.1 under Xvfb, 1280×800 (WebGL ${w.webgl === 'webgl' ? 'present' : 'absent'}):`,
    );
    console.log(
      `    layout: ${w.layout.toFixed(0)} ms, first draw: ${w.draw.toFixed(1)} ms (median of ${w.runs} loads)`,
    );
    console.log(
      `    frame time while panning: p95 ${w.p95.toFixed(1)} ms, median ${w.med.toFixed(1)} ms (in-page pan, median of ${w.runs})`,
    );
  }
} finally {
  await harness.close();
}

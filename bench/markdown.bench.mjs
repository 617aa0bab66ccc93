#!/usr/bin/env node
// Markdown throughput on 100 KB and the inline scanner on hostile input, in headless Chromium.
import { openHarness } from './harness/transcript/browser.mjs';
import { median } from './lib/stats.mjs';

const RUNS = 7;
const { page, close } = await openHarness();
try {
  const r = await page.evaluate((runs) => {
    const h = window.__transcriptBench;
    h.markdownThroughput(100_000);
    const parse = [];
    const render = [];
    for (let i = 0; i < runs; i++) {
      const { parseMs, renderMs } = h.markdownThroughput(100_000);
      parse.push(parseMs);
      render.push(renderMs);
    }
    const hostile = {};
    for (const n of [5_000, 10_000, 20_000, 40_000]) {
      h.hostileInline(n);
      const xs = [];
      for (let i = 0; i < runs; i++) xs.push(h.hostileInline(n));
      hostile[n] = xs;
    }
    return { parse, render, hostile };
  }, RUNS);
  const kb = 100_000 / 1024;
  const p = median(r.parse);
  const rd = median(r.render);
  console.log(`Markdown on 100 KB (median of ${RUNS}):`);
  console.log(
    `  parse (blocks + inline): ${p.toFixed(2)} ms  = ${(((kb / p) * 1000) / 1024).toFixed(1)} MB/s`,
  );
  console.log(
    `  parse + render + layout: ${rd.toFixed(1)} ms  = ${(((kb / rd) * 1000) / 1024).toFixed(1)} MB/s`,
  );
  console.log('Inline scanner on unmatched "**", "[", backticks and "_" (median):');
  let prev = null;
  for (const [n, xs] of Object.entries(r.hostile)) {
    const m = median(xs);
    const chars = Number(n) * 13;
    console.log(
      `  ${String(chars).padStart(7)} chars: ${m.toFixed(2)} ms${prev ? `  (×${(m / prev).toFixed(2)} for ×2 input)` : ''}`,
    );
    prev = m;
  }
} finally {
  await close();
}

#!/usr/bin/env node
// Event-stream parser: one huge event fed in 64 KiB chunks, as a fetch body delivers it.
// Linear parsing shows as a constant time per MB whatever the event's size.
import path from 'node:path';
import { runnerImport } from 'vite';
import { median } from './lib/stats.mjs';

const RUNS = 5;
const CHUNK = 64 * 1024;
const root = path.resolve(import.meta.dirname, '..');
const { module: sse } = await runnerImport(path.join(root, 'src/api/sse.ts'), {
  root,
  configFile: false,
  logLevel: 'silent',
});

function once(mb) {
  const text = `event: assistant\ndata: {"text":"${'A'.repeat(mb * 1024 * 1024)}"}\n\n`;
  const t0 = performance.now();
  const p = new sse.SSEParser();
  let frames = 0;
  for (let i = 0; i < text.length; i += CHUNK) frames += p.push(text.slice(i, i + CHUNK)).length;
  frames += p.end().length;
  const ms = performance.now() - t0;
  if (frames !== 1) throw new Error(`expected one frame, got ${frames}`);
  return ms;
}

console.log(`One event of n MB in 64 KiB chunks (median of ${RUNS}):`);
for (const mb of [1, 2, 4, 20]) {
  once(mb);
  const xs = [];
  for (let i = 0; i < RUNS; i++) xs.push(once(mb));
  const m = median(xs);
  console.log(`  ${String(mb).padStart(2)} MB: ${m.toFixed(1)} ms  (${(m / mb).toFixed(1)} ms/MB)`);
}

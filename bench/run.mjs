#!/usr/bin/env node
// Runs every benchmark script under bench/ (files named *.bench.mjs) and prints its figures.
import { readdirSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import path from 'node:path';

const dir = import.meta.dirname;
const scripts = readdirSync(dir).filter((f) => f.endsWith('.bench.mjs')).sort();
if (scripts.length === 0) console.log('no benchmarks yet');
for (const s of scripts) {
  console.log(`== ${s}`);
  const r = spawnSync(process.execPath, [path.join(dir, s)], { stdio: 'inherit' });
  if (r.status !== 0) console.log(`   (exited ${r.status})`);
}

#!/usr/bin/env node
// Runs every bench/*.bench.mjs in turn, each in its own process, and prints its figures.
// One failing benchmark does not stop the others; the exit status tells that one failed.
import { readdirSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { cpus, loadavg } from 'node:os';
import path from 'node:path';

const dir = import.meta.dirname;
const scripts = readdirSync(dir)
  .filter((f) => f.endsWith('.bench.mjs'))
  .sort();
// The machine is shared: the load says how much to trust the figures.
const load = loadavg()
  .map((l) => l.toFixed(2))
  .join(', ');
console.log(`load average ${load} on ${cpus().length} CPUs`);
const failed = [];
for (const s of scripts) {
  console.log(`\n== ${s.replace('.bench.mjs', '')}`);
  const r = spawnSync(process.execPath, [path.join(dir, s)], { stdio: 'inherit' });
  if (r.status !== 0) {
    console.log(`   (exited ${r.status ?? r.signal})`);
    failed.push(s);
  }
}
if (failed.length) {
  console.log(`\nfailed: ${failed.join(', ')}`);
  process.exit(1);
}

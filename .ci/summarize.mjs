#!/usr/bin/env node
// Sums the suites' result files into the one closing line CI reads:
// Vitest JSON reports (unit, end-to-end) and ctest's JUnit file (native).
import { existsSync, readFileSync } from 'node:fs';

const dir = process.argv[2] ?? '.test-results';
let passed = 0;
let failed = 0;
const rows = [];

function vitest(name) {
  const file = `${dir}/${name}.json`;
  if (!existsSync(file)) return rows.push(`${name}: no report (suite did not run)`), (failed += 1);
  const r = JSON.parse(readFileSync(file, 'utf8'));
  const p = r.numPassedTests ?? 0;
  const f = (r.numFailedTests ?? 0) + (r.success === false && !r.numFailedTests ? 1 : 0);
  passed += p;
  failed += f;
  rows.push(`${name}: ${p} passed, ${f} failed`);
}

function junit(name) {
  const file = `${dir}/${name}.xml`;
  if (!existsSync(file)) return rows.push(`${name}: no report (suite did not run)`), (failed += 1);
  const xml = readFileSync(file, 'utf8');
  const m = xml.match(/<testsuite\b[^>]*>/);
  const attr = (k) => Number((m?.[0].match(new RegExp(`\\b${k}="(\\d+)"`)) ?? [])[1] ?? 0);
  const total = attr('tests');
  const f = attr('failures') + attr('errors');
  const s = attr('skipped') + attr('disabled');
  passed += total - f - s;
  failed += f;
  rows.push(`${name}: ${total - f - s} passed, ${f} failed`);
}

vitest('unit');
vitest('e2e');
junit('native');
for (const r of rows) console.log(`  ${r}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed > 0 ? 1 : 0);

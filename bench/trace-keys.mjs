#!/usr/bin/env node
// Where a key's main-thread time goes: a Chromium trace of typing into the composer of the
// application (empty and `TURNS`-turn chat) and into the one-field page (`harness/keyref`),
// summed by kind of work and divided by the keys typed. Frames are unthrottled (drawn as soon
// as needed) unless `VSYNC=1`. `PROFILE=1` gives a CPU profile of an unminified build by
// function instead, `NAMES=1` the trace events by name, `INVALIDATIONS=1` what each key invalidates, `PAGES=bare,empty` only those, `RUNS=3` the median of three runs.
import path from 'node:path';
import { buildApp } from './lib/app.mjs';
import { buildHarness } from './lib/build.mjs';
import { launchChromium, UNTHROTTLED_FLAGS, VIEWPORT } from './lib/chromium.mjs';
import { invalidationCounts, profileByFunction, recordTrace, selfTimes } from './lib/trace.mjs';

const TURNS = Number(process.env.TURNS ?? 2000);
const KEYS = Number(process.env.KEYS ?? 120);
const TOP = Number(process.env.TOP ?? 45);
const TEXT = 'how many company codes are there in table T001 on the QA system today';

async function typeKeys(page) {
  for (let i = 0; i < KEYS; i++) {
    await page.keyboard.type(TEXT[i % TEXT.length]);
    await page.waitForTimeout(30);
  }
  await page.waitForTimeout(100);
}

async function traceRun(browser, label, url) {
  const page = await browser.newPage({ viewport: VIEWPORT });
  await page.goto(url);
  const input = page.getByRole('textbox', { name: 'Message the assistant' });
  await input.waitFor({ timeout: 120_000 });
  await page.waitForTimeout(800);
  await input.click();
  // A few keys first, so that first-use work (lazy panels, caches) is not counted.
  for (const k of 'warm') await page.keyboard.type(k);
  await page.waitForTimeout(300);
  const cdp = await page.context().newCDPSession(page);
  if (process.env.PROFILE) {
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
    await cdp.send('Profiler.start');
    await typeKeys(page);
    const { profile } = await cdp.send('Profiler.stop');
    await page.close();
    return { label, profile };
  }
  const events = await recordTrace(cdp, () => typeKeys(page));
  await page.close();
  const { self, names, xs } = selfTimes(events);
  if (process.env.INVALIDATIONS) {
    console.log(`\n${label}: invalidations per key`);
    for (const [k, c] of invalidationCounts(events, 30))
      console.log(`  ${(c / KEYS).toFixed(2).padStart(6)}  ${k}`);
  }
  const frames = xs.filter((e) => e.name === 'ProxyMain::BeginMainFrame').length;
  return { label, self, names, frames };
}

function print(results) {
  const pad = 20;
  const per = (m, k) => (m.get(k) ?? 0) / KEYS;
  console.log(`ms of main-thread time per key (${KEYS} keys)`);
  console.log(''.padEnd(pad) + results.map((r) => r.label.padStart(12)).join(''));
  const kinds = [...new Set(results.flatMap((r) => [...r.self.keys()]))];
  kinds.sort((a, b) => per(results.at(-1).self, b) - per(results.at(-1).self, a));
  for (const k of kinds)
    console.log(
      k.padEnd(pad) + results.map((r) => per(r.self, k).toFixed(3).padStart(12)).join(''),
    );
  const sum = (m) => [...m.values()].reduce((s, x) => s + x, 0) / KEYS;
  console.log(
    'total'.padEnd(pad) + results.map((r) => sum(r.self).toFixed(3).padStart(12)).join(''),
  );
  console.log(
    'frames per key'.padEnd(pad) +
      results.map((r) => (r.frames / KEYS).toFixed(2).padStart(12)).join(''),
  );
  if (!process.env.NAMES) return;
  const names = [...new Set(results.flatMap((r) => [...r.names.keys()]))]
    .map((k) => [k, results.map((r) => per(r.names, k))])
    .filter(([, v]) => Math.max(...v) > 0.005)
    .sort((a, b) => b[1].at(-1) - a[1].at(-1));
  console.log('\nby event name');
  for (const [k, v] of names)
    console.log(k.slice(0, 40).padEnd(42) + v.map((x) => x.toFixed(3).padStart(12)).join(''));
}

function printProfile({ label, profile }) {
  const { self, total } = profileByFunction(profile);
  const top = (m, n) => [...m].sort((a, b) => b[1] - a[1]).slice(0, n);
  console.log(`\n== ${label}: self ms per key`);
  for (const [k, t] of top(self, 30)) console.log(`  ${(t / 1000 / KEYS).toFixed(3)}  ${k}`);
  console.log('-- total ms per key');
  for (const [k, t] of top(total, TOP)) console.log(`  ${(t / 1000 / KEYS).toFixed(3)}  ${k}`);
}

const app = await buildApp(process.env.PROFILE ? { minify: false } : {});
const keyRef = await buildHarness(path.join(import.meta.dirname, 'harness/keyref'));
let browser;
try {
  browser = await launchChromium({
    args: process.env.VSYNC ? [] : UNTHROTTLED_FLAGS,
  });
  const want = process.env.PAGES?.split(',');
  const pages = [
    ['bare', keyRef.url],
    ['empty', `${app.url}?demo=1&turns=0`],
    [`${TURNS}turns`, `${app.url}?demo=1&turns=${TURNS}`],
  ].filter(([label]) => !want || want.includes(label));
  // `RUNS=3` keeps each page's median run by total, so one busy moment does not decide.
  const runs = pages.map(() => []);
  for (let i = 0; i < Number(process.env.RUNS ?? 1); i++)
    for (const [j, [label, url]] of pages.entries())
      runs[j].push(await traceRun(browser, label, url));
  const total = (r) => [...(r.self?.values() ?? [])].reduce((s, x) => s + x, 0);
  const results = runs.map((rs) => [...rs].sort((a, b) => total(a) - total(b))[rs.length >> 1]);
  if (process.env.PROFILE) for (const r of results) printProfile(r);
  else print(results);
} finally {
  await browser?.close();
  await app.close();
  await keyRef.close();
}

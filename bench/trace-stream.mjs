#!/usr/bin/env node
// Where a streaming delta's main-thread time goes: a Chromium trace of the scripted reply in
// the application (empty and `TURNS`-turn chat) and in the transcript-alone reference, summed
// by kind of work (self time on the renderer's main thread) and divided by the deltas traced.
import path from 'node:path';
import { buildApp } from './lib/app.mjs';
import { buildHarness } from './lib/build.mjs';
import { launchChromium, VIEWPORT } from './lib/chromium.mjs';
import { invalidationCounts, profileByFunction, recordTrace, selfTimes } from './lib/trace.mjs';

const TURNS = Number(process.env.TURNS ?? 2000);
const DELTAS = 180;
const RATE = 50;
let invalidations = null;
function summarise(events) {
  const { self, names, xs } = selfTimes(events);
  if (process.env.INVALIDATIONS) {
    invalidations = invalidationCounts(events);
  }
  const count = (n) => xs.filter((e) => e.name === n).length;
  const counts = Object.fromEntries(
    [
      'ProxyMain::BeginMainFrame',
      'Paint',
      'Layout',
      'UpdateLayoutTree',
      'HitTest',
      'FunctionCall',
      'TimerFire',
      'FireAnimationFrame',
    ].map((n) => [n, count(n)]),
  );
  return { self, names, counts, xs };
}

async function traceRun(browser, url, start, label) {
  const page = await browser.newPage({ viewport: VIEWPORT });
  await page.goto(url);
  await page.waitForTimeout(1000);
  // `HIDE=css selectors` takes those parts out of the page first, to see what they cost.
  if (process.env.HIDE)
    await page.addStyleTag({ content: `${process.env.HIDE} { display: none !important; }` });
  // `STYLE=css` adds those rules first, to try a change without a build.
  if (process.env.STYLE) await page.addStyleTag({ content: process.env.STYLE });
  const cdp = await page.context().newCDPSession(page);
  await start(page);
  await page.waitForFunction(() => (window.__benchReply?.count ?? 0) >= 20, null, { polling: 50 });
  const c0 = await page.evaluate(() => window.__benchReply.count);
  if (process.env.PROFILE) {
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
    await cdp.send('Profiler.start');
    await page.waitForTimeout(2400);
    const { profile } = await cdp.send('Profiler.stop');
    const c1 = await page.evaluate(() => window.__benchReply.count);
    await page.waitForFunction(() => window.__benchReply?.done, null, { polling: 100 });
    await page.close();
    return { label, n: c1 - c0, profile };
  }
  const events = await recordTrace(cdp, () => page.waitForTimeout(2400));
  const c1 = await page.evaluate(() => window.__benchReply.count);
  await page.waitForFunction(() => window.__benchReply?.done, null, { polling: 100 });
  await page.close();
  const n = c1 - c0;
  if (process.env.DUMP)
    (await import('node:fs')).writeFileSync(
      `/tmp/i20s/trace-${label.replace(/ /g, '')}.json`,
      JSON.stringify(events),
    );
  const { self, names, counts } = summarise(events);
  if (invalidations) {
    console.log(`\n${label}: invalidations per delta`);
    for (const [k, c] of invalidations)
      console.log(`  ${(c / (c1 - c0)).toFixed(2).padStart(6)}  ${k}`);
  }
  return { label, n, self, names, counts };
}

function print(results) {
  const kinds = new Set(results.flatMap((r) => [...r.self.keys()]));
  const pad = 18;
  console.log(results.map((r) => `${r.label}: ${r.n} deltas`).join(', '));
  console.log(''.padEnd(pad) + results.map((r) => r.label.padStart(14)).join(''));
  const rows = [...kinds]
    .map((k) => [k, results.map((r) => (r.self.get(k) ?? 0) / r.n)])
    .sort((a, b) => b[1][0] - a[1][0]);
  for (const [k, v] of rows)
    console.log(k.padEnd(pad) + v.map((x) => x.toFixed(3).padStart(14)).join(''));
  const tot = results.map((r) => [...r.self.values()].reduce((s, x) => s + x, 0) / r.n);
  console.log('total'.padEnd(pad) + tot.map((x) => x.toFixed(3).padStart(14)).join(''));
  for (const k of Object.keys(results[0].counts))
    console.log(
      ('# ' + k).slice(0, 28).padEnd(pad + 10) +
        results.map((r) => (r.counts[k] / r.n).toFixed(2).padStart(14)).join(''),
    );
  if (process.env.NAMES) {
    const all = new Set(results.flatMap((r) => [...r.names.keys()]));
    const rows2 = [...all]
      .map((k) => [k, results.map((r) => (r.names.get(k) ?? 0) / r.n)])
      .filter(([, v]) => Math.max(...v) > 0.01)
      .sort((a, b) => b[1][1] - a[1][1]);
    console.log('\nby event name (ms per delta)');
    for (const [k, v] of rows2)
      console.log(k.slice(0, 40).padEnd(42) + v.map((x) => x.toFixed(3).padStart(14)).join(''));
  }
}

function printProfile({ label, n, profile }) {
  const { self, total } = profileByFunction(profile);
  const top = (m, c) => [...m].sort((a, b) => b[1] - a[1]).slice(0, c);
  console.log(`\n== ${label}: ${n} deltas; self ms per delta`);
  for (const [k, t] of top(self, 30)) console.log(`  ${(t / 1000 / n).toFixed(3)}  ${k}`);
  console.log(`-- total ms per delta`);
  for (const [k, t] of top(total, Number(process.env.TOP ?? 45)))
    console.log(`  ${(t / 1000 / n).toFixed(3)}  ${k}`);
}

const app = await buildApp(process.env.PROFILE ? { minify: false } : {});
const ref = await buildHarness(path.join(import.meta.dirname, 'harness/streamref'));
let browser;
try {
  browser = await launchChromium();
  const startApp = async (page) => {
    if (process.env.FREEZE)
      await page.evaluate(() => setTimeout(() => (window.__freeze = true), 300));
    const input = page.getByRole('textbox', { name: 'Message the assistant' });
    if (process.env.FOCUS) await input.focus();
    else await input.click();
    await page.keyboard.type('go');
    await page.keyboard.press('Enter');
    // `MOUSE=x,y` rests the pointer there instead of on the composer.
    if (process.env.MOUSE) {
      const [x, y] = process.env.MOUSE.split(',').map(Number);
      await page.mouse.move(x, y);
    }
  };
  const q = `deltas=${DELTAS}&rate=${RATE}`;
  const pages = [
    ['empty', `${app.url}?demo=1&turns=0&${q}`, startApp],
    [`${TURNS} turns`, `${app.url}?demo=1&turns=${TURNS}&${q}`, startApp],
    [
      'transcript',
      `${ref.url}?mode=transcript`,
      async (page) => {
        if (process.env.REF_MOUSE) await page.mouse.move(640, 400);
        await page.evaluate(([d, r]) => window.__start(d, r), [DELTAS, RATE]);
      },
    ],
  ];
  // `PAGES=empty,transcript` traces only those (labels as printed).
  if (process.env.PAGES) {
    const want = process.env.PAGES.split(',');
    for (let j = pages.length - 1; j >= 0; j--)
      if (!want.includes(pages[j][0].replace(/ /g, ''))) pages.splice(j, 1);
  }
  const runs = pages.map(() => []);
  for (let i = 0; i < Number(process.env.RUNS ?? 1); i++)
    for (const [j, [label, url, start]] of pages.entries())
      runs[j].push(await traceRun(browser, url, start, label));
  // The median run of each page by total, so one busy moment of the machine does not decide.
  const total = (r) => [...(r.self?.values() ?? [])].reduce((s, x) => s + x, 0) / r.n;
  const results = runs.map((rs) => [...rs].sort((a, b) => total(a) - total(b))[rs.length >> 1]);
  if (process.env.PROFILE) for (const r of results) printProfile(r);
  else print(results);
} finally {
  await browser?.close();
  await app.close();
  await ref.close();
}

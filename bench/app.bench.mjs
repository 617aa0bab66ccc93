#!/usr/bin/env node
// The application itself, built as `make web` builds it and run on the demo bridge in headless
// Chromium, each figure beside its reference from the same run: a streaming reply (per-delta
// main-thread cost, against the transcript alone and a bare text node), key-to-frame latency
// in a 2,000-turn chat (also after reading back to its first turn), opening that chat, and the
// bytes of the first view.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { buildApp, busyMeter, cpuMeter, watchComposerReady } from './lib/app.mjs';
import { buildHarness } from './lib/build.mjs';
import { launchChromium, UNTHROTTLED_FLAGS, VIEWPORT } from './lib/chromium.mjs';
import { median, percentile } from './lib/stats.mjs';

const RUNS = Number(process.env.RUNS ?? 5);
const TURNS = 2000;
const RATE = 50; // deltas a second
const DELTAS = 180;
const WARM_DELTAS = 20;
const KEYS = 70;
const WARM_KEYS = 10;
const BYTES_GOAL = 150_000;
// SECTIONS=keys,open runs only those sections (bytes, stream, keys, open); all by default.
const SECTIONS = new Set((process.env.SECTIONS ?? 'bytes,stream,keys,open').split(','));

const fmt = (x, d = 1) => x.toFixed(d);
const ratio = (a, b) => `${fmt(a / b, 2)}×`;

async function appPage(browser, url, params) {
  const page = await browser.newPage({ viewport: VIEWPORT });
  await page.goto(`${url}?demo=1&${new URLSearchParams(params)}`);
  const input = page.getByRole('textbox', { name: 'Message the assistant' });
  await input.waitFor({ timeout: 120_000 });
  await page.waitForTimeout(400);
  return { page, input };
}

/** Main-thread busy time per delta and busy share while the deltas arrive. */
async function measureStream(page, start) {
  const busy = await busyMeter(page);
  const cpu = await cpuMeter(page);
  await start();
  await page.waitForFunction((n) => (window.__benchReply?.count ?? 0) >= n, WARM_DELTAS, {
    polling: 100,
    timeout: 60_000,
  });
  const c0 = await page.evaluate(() => window.__benchReply.count);
  const b0 = await busy();
  const u0 = await cpu();
  const t0 = Date.now();
  await page.waitForTimeout(((DELTAS - WARM_DELTAS - 15) * 1000) / RATE);
  const c1 = await page.evaluate(() => window.__benchReply.count);
  const b1 = await busy();
  const u1 = await cpu();
  const wall = Date.now() - t0;
  await page.waitForFunction(() => window.__benchReply?.done, null, { polling: 100 });
  return {
    perDelta: (b1 - b0) / (c1 - c0),
    share: (b1 - b0) / wall,
    cpuPerDelta: (u1 - u0) / (c1 - c0),
  };
}

async function streamApp(browser, url, turns) {
  const { page, input } = await appPage(browser, url, { turns, deltas: DELTAS, rate: RATE });
  const r = await measureStream(page, async () => {
    // Focus from the keyboard's side: a pointer resting in the page makes the browser
    // update hover after every scroll, which the reference page (never pointed at) skips.
    await input.focus();
    await page.keyboard.type('go');
    await page.keyboard.press('Enter');
  });
  await page.close();
  return r;
}

async function streamRef(browser, url, mode) {
  const page = await browser.newPage({ viewport: VIEWPORT });
  await page.goto(`${url}?mode=${mode}`);
  await page.waitForFunction(() => document.title === 'ready');
  await page.waitForTimeout(300);
  const r = await measureStream(page, () =>
    page.evaluate(([d, rate]) => window.__start(d, rate), [DELTAS, RATE]),
  );
  await page.close();
  return r;
}

/** Key to the next frame (and a task after it), per key. */
async function typeKeys(page, input) {
  await input.click();
  await page.evaluate(() => {
    const el = document.getElementById('composer-input');
    window.__lat = [];
    el.addEventListener('keydown', (e) => {
      const t0 = e.timeStamp;
      requestAnimationFrame(() => {
        const ch = new MessageChannel();
        ch.port1.onmessage = () => window.__lat.push(performance.now() - t0);
        ch.port2.postMessage(0);
      });
    });
  });
  const text = 'how many company codes are there in table T001 on the QA system today';
  for (let i = 0; i < KEYS; i++) {
    await page.keyboard.type(text[i % text.length]);
    await page.waitForTimeout(30);
  }
  await page.waitForTimeout(200);
  const lat = (await page.evaluate(() => window.__lat)).slice(WARM_KEYS);
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Delete');
  return lat;
}

const domSize = (page) =>
  page.evaluate(() => ({
    elements: document.getElementsByTagName('*').length,
    turns: document.querySelectorAll('.transcript__item').length,
  }));

/** The same keys into a page that is one plain text field: the browser's own floor. */
async function typingBare(browser, url) {
  const page = await browser.newPage({ viewport: VIEWPORT });
  await page.goto(url);
  const input = page.getByRole('textbox', { name: 'Message the assistant' });
  await input.waitFor();
  await page.waitForTimeout(400);
  const out = { here: await typeKeys(page, input) };
  await page.close();
  return out;
}

async function typing(browser, url, turns, readBack) {
  const { page, input } = await appPage(browser, url, { turns });
  const out = { here: await typeKeys(page, input), dom: await domSize(page) };
  if (readBack) {
    // Read back to the first turn the way a user does: scrolling up until nothing is left.
    await page.evaluate(async () => {
      const el = document.querySelector('.chat-view__transcript');
      el.scrollTop = el.scrollHeight - el.clientHeight - 200;
      await new Promise((r) => setTimeout(r, 50));
      for (let i = 0; i < 2000; i++) {
        el.scrollTop = Math.max(0, el.scrollTop - 2000);
        await new Promise((r) => setTimeout(r, 30));
        if (el.scrollTop === 0 && !document.querySelector('.transcript__earlier')) break;
      }
    });
    out.first = await page.evaluate(() => document.body.textContent.includes('Question 0:'));
    out.top = await typeKeys(page, input);
    out.topDom = await domSize(page);
    await page.evaluate(async () => {
      const el = document.querySelector('.chat-view__transcript');
      for (let i = 0; i < 2000; i++) {
        el.scrollTop += 2000;
        await new Promise((r) => setTimeout(r, 30));
        const bottom = el.scrollTop + el.clientHeight >= el.scrollHeight - 2;
        if (bottom && !document.querySelector('.transcript__later')) break;
      }
    });
    out.back = await typeKeys(page, input);
    out.backDom = await domSize(page);
  }
  await page.close();
  return out;
}

/** Navigation to a composer that takes keys: present, drawn, and the main thread free again. */
async function open(browser, url, turns) {
  const page = await browser.newPage({ viewport: VIEWPORT });
  await watchComposerReady(page);
  await page.goto(`${url}?demo=1&turns=${turns}`);
  const ms = await page.evaluate(() => window.__ready);
  await page.close();
  return ms;
}

/** The first view's bytes: the entry, what it preloads, its styles and the demo client. */
function eagerBytes(dir) {
  const html = readFileSync(path.join(dir, 'index.html'), 'utf8');
  const files = new Set();
  for (const m of html.matchAll(/(?:src|href)="\.\/(assets\/[^"]+\.(?:js|css))"/g)) files.add(m[1]);
  const demo = /"\.\/(assets\/demoClient-[^"]+\.js)"/.exec(html);
  if (demo) files.add(demo[1]);
  // Static imports of what is already eager are eager too.
  const queue = [...files].filter((f) => f.endsWith('.js'));
  while (queue.length) {
    const f = queue.pop();
    const code = readFileSync(path.join(dir, f), 'utf8');
    const head = code.slice(0, code.indexOf('__vite__mapDeps') > 0 ? 4000 : 4000);
    for (const m of head.matchAll(/(?:from|import)\s*"\.\/([^"]+\.js)"/g)) {
      const dep = `assets/${m[1]}`;
      if (!files.has(dep)) {
        files.add(dep);
        queue.push(dep);
      }
    }
  }
  const rows = [...files].map((f) => ({
    file: f,
    gz: gzipSync(readFileSync(path.join(dir, f)), { level: 9 }).length,
  }));
  return { rows, total: rows.reduce((s, r) => s + r.gz, 0) };
}

/** Key-to-frame figures of one browser, each p95 against its references from the same runs. */
function printKeys(label, keys) {
  const pct = (k, field, p) => median(keys[k].map((r) => percentile(r[field], p)));
  const dom = (field) => median(keys.long.map((r) => r[field].elements));
  const mounted = (field) => median(keys.long.map((r) => r[field].turns));
  const emptyP95 = pct('empty', 'here', 95);
  const bareP95 = pct('bare', 'here', 95);
  console.log(
    `\nKey to next frame, ${label}, p50 / p95 (${KEYS - WARM_KEYS} keys a run, median of ${RUNS} runs):`,
  );
  console.log(
    `  bare text field (the floor):       ${fmt(pct('bare', 'here', 50))} / ${fmt(bareP95)} ms; p95 ${ratio(bareP95, 16.7)} a 60 Hz frame`,
  );
  console.log(
    `  empty chat (reference):            ${fmt(pct('empty', 'here', 50))} / ${fmt(emptyP95)} ms; p95 ${ratio(emptyP95, bareP95)} the bare field, ${ratio(emptyP95, 16.7)} a 60 Hz frame`,
  );
  const row = (name, field, domField) => {
    const p95 = pct('long', field, 95);
    console.log(
      `  ${name.padEnd(34)} ${fmt(pct('long', field, 50))} / ${fmt(p95)} ms; p95 ${ratio(p95, emptyP95)} the empty chat, ${ratio(p95, bareP95)} the bare field, ${ratio(p95, 16.7)} a 60 Hz frame; ${mounted(domField)} turns mounted, ${dom(domField)} elements`,
    );
  };
  row(`${TURNS}-turn chat:`, 'here', 'dom');
  row('after scrolling up to its first turn:', 'top', 'topDom');
  row('and back down to the last:', 'back', 'backDom');
}

const app = await buildApp();
const plain = await buildApp({ benchClient: false });
const ref = await buildHarness(path.join(import.meta.dirname, 'harness/streamref'));
const keyRef = await buildHarness(path.join(import.meta.dirname, 'harness/keyref'));
let browser;
let unthrottled;
try {
  browser = await launchChromium();

  if (SECTIONS.has('bytes')) {
    const bytes = eagerBytes(plain.dir);
    console.log('Eager JS + CSS of /?demo=1 (gzip -9):');
    for (const r of bytes.rows.sort((a, b) => b.gz - a.gz))
      console.log(`  ${String(r.gz).padStart(7)} B  ${path.basename(r.file)}`);
    console.log(
      `  ${String(bytes.total).padStart(7)} B  in all; goal ${BYTES_GOAL.toLocaleString('en')} B: ${ratio(bytes.total, BYTES_GOAL)}`,
    );
  }

  if (SECTIONS.has('stream')) {
    const runs = { empty: [], long: [], transcript: [], bare: [] };
    for (let i = 0; i < RUNS; i++) {
      runs.empty.push(await streamApp(browser, app.url, 0));
      runs.long.push(await streamApp(browser, app.url, TURNS));
      runs.transcript.push(await streamRef(browser, ref.url, 'transcript'));
      runs.bare.push(await streamRef(browser, ref.url, 'bare'));
    }
    const per = (k) => median(runs[k].map((r) => r.perDelta));
    const share = (k) => median(runs[k].map((r) => r.share)) * 100;
    const perRatio = (k) => median(runs[k].map((r, i) => r.perDelta / runs.transcript[i].perDelta));
    console.log(
      `\nA streaming reply at ${RATE} deltas/s, main-thread busy time per delta (median of ${RUNS} runs):`,
    );
    console.log(
      `  application, empty chat:     ${fmt(per('empty'), 2)} ms, main thread ${fmt(share('empty'), 0)} % busy; ${fmt(perRatio('empty'), 2)}× the transcript alone`,
    );
    console.log(
      `  application, ${TURNS}-turn chat: ${fmt(per('long'), 2)} ms, main thread ${fmt(share('long'), 0)} % busy; ${fmt(perRatio('long'), 2)}× the transcript alone`,
    );
    console.log(
      `  reference, transcript alone: ${fmt(per('transcript'), 2)} ms, main thread ${fmt(share('transcript'), 0)} % busy`,
    );
    console.log(
      `  reference, bare text node:   ${fmt(per('bare'), 2)} ms, main thread ${fmt(share('bare'), 0)} % busy`,
    );
    console.log(`  ${TURNS}-turn chat / empty chat: ${ratio(per('long'), per('empty'))}`);
    const cpu = (k) => median(runs[k].map((r) => r.cpuPerDelta));
    const cpuRatio = (k) =>
      median(runs[k].map((r, i) => r.cpuPerDelta / runs.transcript[i].cpuPerDelta));
    console.log(
      `  main-thread CPU time per delta: empty ${fmt(cpu('empty'), 2)} ms (${fmt(cpuRatio('empty'), 2)}×), ${TURNS}-turn ${fmt(cpu('long'), 2)} ms (${fmt(cpuRatio('long'), 2)}×), transcript alone ${fmt(cpu('transcript'), 2)} ms, bare ${fmt(cpu('bare'), 2)} ms`,
    );
  }

  if (SECTIONS.has('keys')) {
    // The same keys twice: frames at the display's 60 Hz pace, as users see them, and frames
    // drawn as soon as they are needed, so that the figure is the work a key causes.
    unthrottled = await launchChromium({ args: UNTHROTTLED_FLAGS });
    const modes = [
      { browser, label: 'frames at 60 Hz', keys: { bare: [], empty: [], long: [] } },
      {
        browser: unthrottled,
        label: 'unthrottled frames',
        keys: { bare: [], empty: [], long: [] },
      },
    ];
    for (let i = 0; i < RUNS; i++)
      for (const { browser: b, keys } of modes) {
        keys.bare.push(await typingBare(b, keyRef.url));
        keys.empty.push(await typing(b, app.url, 0, false));
        keys.long.push(await typing(b, app.url, TURNS, true));
      }
    for (const { label, keys } of modes) printKeys(label, keys);
    console.log(
      `  first turn reached: ${modes.every((m) => m.keys.long.every((r) => r.first)) ? 'yes' : 'no'}`,
    );
  }

  if (SECTIONS.has('open')) {
    const opens = { empty: [], long: [] };
    for (let i = 0; i < RUNS; i++) {
      opens.empty.push(await open(browser, app.url, 0));
      opens.long.push(await open(browser, app.url, TURNS));
    }
    console.log(`\nOpen the application to a usable composer (median of ${RUNS}):`);
    console.log(`  empty chat (reference): ${fmt(median(opens.empty), 0)} ms`);
    console.log(
      `  ${TURNS}-turn chat:        ${fmt(median(opens.long), 0)} ms; ${ratio(median(opens.long), median(opens.empty))} the empty chat`,
    );
  }
} finally {
  await browser?.close();
  await unthrottled?.close();
  await app.close();
  await plain.close();
  await ref.close();
  await keyRef.close();
}

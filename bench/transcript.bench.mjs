#!/usr/bin/env node
// Streaming cost and long-chat opening in headless Chromium.
import { openHarness } from './harness/transcript/browser.mjs';
import { median } from './lib/stats.mjs';

const RUNS = 7;
const PIPELINE_RUNS = 5;
// Deltas as a stream delivers them: a few per read, a read every few milliseconds.
const PER_TASK = 2;
const INTERVAL_MS = 4;

const { page, close } = await openHarness();
try {
  const result = await page.evaluate(async (runs) => {
    const h = window.__transcriptBench;
    const text = h.reply(50, 6000);
    // Warm up the JIT and React once before measuring.
    h.renderOnce(text);
    h.streamAll(text.slice(0, 800), 4);
    const once = [];
    const stream = [];
    const floor = [];
    const md = [];
    for (let i = 0; i < runs; i++) {
      once.push(h.renderOnce(text));
      stream.push(h.streamAll(text, 4));
      floor.push(h.streamFloor(text, 4));
      md.push(h.streamMarkdown(text, 4));
    }
    const open = [];
    for (let i = 0; i < runs; i++) open.push(await h.openLongChat(2000));
    return {
      chars: text.length,
      deltas: Math.ceil(text.length / 4),
      once,
      stream,
      floor,
      md,
      open,
    };
  }, RUNS);
  const onceMed = median(result.once);
  const streamMed = median(result.stream);
  const ratios = result.once.map((o, i) => result.stream[i] / o);
  console.log(
    `Stream a ${result.chars}-character, 50-paragraph reply in ${result.deltas} deltas of 4 characters (median of ${RUNS}):`,
  );
  console.log('Every delta rendered at once, all in one task (the cost of rendering per delta):');
  console.log(`  render once:           ${onceMed.toFixed(2)} ms`);
  console.log(
    `  stream, total:         ${streamMed.toFixed(1)} ms  (${((streamMed / result.deltas) * 1000).toFixed(0)} µs per delta)`,
  );
  console.log(`  stream / render once:  ${median(ratios).toFixed(1)}×`);
  const mdMed = median(result.md);
  console.log(
    `  Markdown alone, total: ${mdMed.toFixed(1)} ms  (${((mdMed / result.deltas) * 1000).toFixed(0)} µs per delta)`,
  );
  const floorMed = median(result.floor);
  console.log(
    `  floor (one bare text node per delta): ${floorMed.toFixed(1)} ms (${((floorMed / result.deltas) * 1000).toFixed(0)} µs per delta)`,
  );

  await pipeline(result.deltas);

  console.log(`Open a 2,000-turn chat (median of ${RUNS}):`);
  console.log(`  time to mount and lay out: ${median(result.open.map((o) => o.ms)).toFixed(1)} ms`);
  console.log(`  DOM nodes in the page:     ${median(result.open.map((o) => o.nodes))}`);
} finally {
  await close();
}

/**
 * The reply as the application streams it (stream manager, chat tree in React state,
 * transcript), measured as the main thread's busy time from the first delta to the
 * painted final text: Chromium's own task, script, layout and paint accounting.
 */
async function pipeline(deltas) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const busy = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    const get = (name) => metrics.find((m) => m.name === name).value * 1000;
    return {
      task: get('TaskDuration'),
      script: get('ScriptDuration'),
      layout: get('LayoutDuration') + get('RecalcStyleDuration'),
    };
  };
  const measure = async (args) => {
    await page.evaluate((a) => {
      const h = window.__transcriptBench;
      return h.preparePipeline(h.reply(50, 6000), ...a);
    }, args);
    const b0 = await busy();
    const run = await page.evaluate(() => window.__transcriptBench.runPipeline());
    const b1 = await busy();
    return {
      ...run,
      task: b1.task - b0.task,
      script: b1.script - b0.script,
      layout: b1.layout - b0.layout,
    };
  };
  const variants = {
    once: [6000, 0, 0, true],
    perDelta: [4, PER_TASK, INTERVAL_MS, false],
    coalesced: [4, PER_TASK, INTERVAL_MS, true],
    floor: [4, PER_TASK, INTERVAL_MS, true, true],
    oneTaskPerDelta: [4, 0, 0, false],
    oneTaskCoalesced: [4, 0, 0, true],
  };
  await measure(variants.coalesced.map((v, i) => (i === 2 ? 0 : v)));
  const runs = Object.fromEntries(Object.keys(variants).map((k) => [k, []]));
  for (let i = 0; i < PIPELINE_RUNS; i++) {
    for (const [k, args] of Object.entries(variants)) runs[k].push(await measure(args));
  }
  const med = (k, f) => median(runs[k].map(f));
  const once = med('once', (r) => r.task);
  const row = (label, k) => {
    const task = med(k, (r) => r.task);
    const script = med(k, (r) => r.script);
    const layout = med(k, (r) => r.layout);
    const ratio = median(runs[k].map((r, i) => r.task / runs.once[i].task));
    console.log(
      `  ${label.padEnd(34)} ${task.toFixed(1).padStart(7)} ms busy (${script.toFixed(1)} script, ${layout.toFixed(1)} style+layout), ` +
        `${med(k, (r) => r.commits)} commits, ${ratio.toFixed(1)}× one render`,
    );
  };
  console.log(
    `The same reply through the stream manager into the chat tree (median of ${PIPELINE_RUNS}; main-thread busy time, first delta to painted final text):`,
  );
  console.log(`  render once (one write):           ${once.toFixed(1)} ms busy`);
  const wall = med('coalesced', (r) => r.wallMs);
  const frames = med('coalesced', (r) => r.frames);
  console.log(
    `  ${PER_TASK} deltas a task, a task every ${INTERVAL_MS} ms (${(deltas / frames).toFixed(1)} deltas a frame, ${(wall / 1000).toFixed(1)} s, ${frames} frames):`,
  );
  row('each delta written (no coalescing)', 'perDelta');
  row('coalesced to one write a frame', 'coalesced');
  row('floor: one bare text node', 'floor');
  const above = median(
    runs.coalesced.map((r, i) => (r.task - runs.floor[i].task) / runs.once[i].task),
  );
  const aboveMs = median(runs.coalesced.map((r, i) => r.task - runs.floor[i].task));
  const scriptAbove = median(runs.coalesced.map((r, i) => r.script - runs.floor[i].script));
  console.log(
    `  coalesced above the floor:         ${aboveMs.toFixed(1)} ms busy (${above.toFixed(1)}× one render), ${scriptAbove.toFixed(1)} ms script`,
  );
  console.log('  every delta in one task:');
  row('each delta written (no coalescing)', 'oneTaskPerDelta');
  row('coalesced', 'oneTaskCoalesced');
}

#!/usr/bin/env node
// Streaming cost and long-chat opening in headless Chromium.
import { median, openHarness } from './harness/transcript/browser.mjs';

const RUNS = 7;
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
    `stream a ${result.chars}-character, 50-paragraph reply in ${result.deltas} deltas of 4 characters (median of ${RUNS}):`,
  );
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
  console.log(`open a 2,000-turn chat (median of ${RUNS}):`);
  console.log(`  time to mount and lay out: ${median(result.open.map((o) => o.ms)).toFixed(1)} ms`);
  console.log(`  DOM nodes in the page:     ${median(result.open.map((o) => o.nodes))}`);
} finally {
  await close();
}

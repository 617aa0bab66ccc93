#!/usr/bin/env node
// Key-to-frame latency of the composer with a 2,000-turn chat open, against an empty
// chat, in headless Chromium. The harness page (harness/composer) is the real application
// on the demo bridge with a generated chat tree.
import path from 'node:path';
import { buildHarness } from './lib/build.mjs';
import { launchChromium, VIEWPORT } from './lib/chromium.mjs';
import { median } from './lib/stats.mjs';

const TURNS = 2000;
const KEYS = 80;

async function measure(browser, url, turns) {
  const page = await browser.newPage({ viewport: VIEWPORT });
  await page.goto(`${url}?turns=${turns}`);
  const input = page.getByRole('textbox', { name: 'Message the assistant' });
  await input.waitFor({ timeout: 60_000 });
  await page.waitForTimeout(500);
  await input.click();
  await page.evaluate(() => {
    const el = document.getElementById('composer-input');
    window.__lat = { frame: [], commit: [] };
    el.addEventListener('keydown', (e) => {
      const t0 = e.timeStamp;
      // Committed: the controlled value holds the new character once React has flushed.
      window.addEventListener(
        'input',
        () => queueMicrotask(() => window.__lat.commit.push(performance.now() - t0)),
        { once: true },
      );
      // Frame: the first frame drawn after the key, and a task after it.
      requestAnimationFrame(() => {
        const ch = new MessageChannel();
        ch.port1.onmessage = () => window.__lat.frame.push(performance.now() - t0);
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
  const lat = await page.evaluate(() => window.__lat);
  const turnsMounted = await page.locator('.transcript__item').count();
  await page.close();
  // The first keys warm the JIT; they are left out.
  return {
    frame: median(lat.frame.slice(10)),
    commit: median(lat.commit.slice(10)),
    samples: lat.frame.length - 10,
    turnsMounted,
  };
}

const harness = await buildHarness(path.join(import.meta.dirname, 'harness/composer'));
let browser;
try {
  browser = await launchChromium();
  const empty = await measure(browser, harness.url, 0);
  const long = await measure(browser, harness.url, TURNS);
  console.log(`Composer key-to-frame latency (median of ${long.samples} keys):`);
  console.log(
    `  empty chat:       commit ${empty.commit.toFixed(2)} ms, next frame ${empty.frame.toFixed(1)} ms`,
  );
  console.log(
    `  ${TURNS.toLocaleString()}-turn chat:  commit ${long.commit.toFixed(2)} ms, next frame ${long.frame.toFixed(1)} ms  (${long.turnsMounted} turns mounted)`,
  );
} finally {
  await browser?.close();
  await harness.close();
}

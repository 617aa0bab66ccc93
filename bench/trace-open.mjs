#!/usr/bin/env node
// Where opening a long chat goes, from navigation to a usable composer, `TURNS` turns against
// an empty chat: a CPU profile of an unminified build by function (self and total time), or
// with `TRACE=1` a Chromium trace of the minified build by kind of work.
import { buildApp, watchComposerReady } from './lib/app.mjs';
import { launchChromium, VIEWPORT } from './lib/chromium.mjs';
import { profileByFunction, recordTrace, selfTimes } from './lib/trace.mjs';

const TURNS = Number(process.env.TURNS ?? 2000);
const TOP = Number(process.env.TOP ?? 40);

async function profileOpen(browser, url) {
  const page = await browser.newPage({ viewport: VIEWPORT });
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
  await watchComposerReady(page);
  if (process.env.TRACE) {
    let ms;
    const events = await recordTrace(cdp, async () => {
      await page.goto(url);
      ms = await page.evaluate(() => window.__ready);
    });
    await page.close();
    return { ms, events };
  }
  await cdp.send('Profiler.start');
  await page.goto(url);
  const ms = await page.evaluate(() => window.__ready);
  const { profile } = await cdp.send('Profiler.stop');
  await page.close();
  return { ms, profile };
}

const app = await buildApp(process.env.TRACE ? {} : { minify: false });
let browser;
try {
  browser = await launchChromium();
  for (const turns of [0, TURNS]) {
    const runs = [];
    for (let i = 0; i < 3; i++)
      runs.push(await profileOpen(browser, `${app.url}?demo=1&turns=${turns}`));
    runs.sort((a, b) => a.ms - b.ms);
    const top = (m) => [...m].sort((a, b) => b[1] - a[1]).slice(0, TOP);
    if (process.env.TRACE) {
      const { self, names, xs } = selfTimes(runs[1].events);
      if (process.env.LAYOUTS)
        for (const e of xs.filter((x) => x.name === 'Layout'))
          console.log(
            `  layout ${(e.dur / 1000).toFixed(1)} ms, ${e.args?.beginData?.dirtyObjects}/${e.args?.beginData?.totalObjects} dirty, ${e.args?.beginData?.stackTrace?.[0]?.functionName ?? 'frame'}`,
          );
      console.log(
        `\n== ${turns} turns: ready at ${runs[1].ms.toFixed(0)} ms (median of 3); self ms`,
      );
      for (const [k, t] of top(self)) console.log(`  ${t.toFixed(1).padStart(7)}  ${k}`);
      console.log('-- by event name');
      for (const [k, t] of top(names)) console.log(`  ${t.toFixed(1).padStart(7)}  ${k}`);
      continue;
    }
    const { ms, profile } = runs[1];
    const { self, total } = profileByFunction(profile);
    console.log(`\n== ${turns} turns: ready at ${ms.toFixed(0)} ms (median of 3); self ms`);
    for (const [k, t] of top(self)) console.log(`  ${(t / 1000).toFixed(1).padStart(7)}  ${k}`);
    console.log('-- total ms');
    for (const [k, t] of top(total)) console.log(`  ${(t / 1000).toFixed(1).padStart(7)}  ${k}`);
  }
} finally {
  await browser?.close();
  await app.close();
}

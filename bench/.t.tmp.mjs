import { buildApp } from './lib/app.mjs';
import { launchChromium, VIEWPORT } from './lib/chromium.mjs';
const app = await buildApp();
const browser = await launchChromium();
for (const up of [false, true]) {
const page = await browser.newPage({ viewport: VIEWPORT });
await page.goto(`${app.url}?demo=1&turns=2000`);
const input = page.getByRole('textbox', { name: 'Message the assistant' });
await input.waitFor({ timeout: 120000 });
await page.waitForTimeout(800);
if (up) await page.evaluate(async () => {
  const el = document.querySelector('.chat-view__transcript');
  for (let i = 0; i < 2000; i++) { el.scrollTop = Math.max(0, el.scrollTop - 2000); await new Promise((r) => setTimeout(r, 30)); if (el.scrollTop === 0 && !document.querySelector('.transcript__earlier')) break; }
});
await input.click();
await page.waitForTimeout(300);
const cdp = await page.context().newCDPSession(page);
const events = [];
cdp.on('Tracing.dataCollected', (d) => events.push(...d.value));
await cdp.send('Tracing.start', { categories: 'devtools.timeline,disabled-by-default-devtools.timeline', transferMode: 'ReportEvents' });
const text = 'how many company codes are there in table T001 on the QA system today';
const N = 40;
for (let i = 0; i < N; i++) { await page.keyboard.type(text[i % text.length]); await page.waitForTimeout(30); }
await page.waitForTimeout(300);
const done = new Promise((r) => cdp.once('Tracing.tracingComplete', r));
await cdp.send('Tracing.end'); await done;
const main = events.find((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
const on = events.filter((e) => e.pid === main.pid && e.tid === main.tid);
const sum = (n) => on.filter((e) => e.name === n && e.ph === 'X').reduce((s, e) => s + e.dur / 1000, 0) / N;
const lay = on.filter((e) => e.name === 'Layout' && e.ph === 'X');
console.log(up ? 'after scroll up' : 'at bottom', 'mounted', await page.evaluate(() => document.querySelectorAll('.transcript__item').length));
for (const n of ['UpdateLayoutTree', 'Layout', 'PrePaint', 'Paint', 'Layerize', 'HitTest', 'FunctionCall', 'EventDispatch', 'RunTask']) console.log('  ', n, sum(n).toFixed(3), 'ms/key');
const dirty = lay.map((e) => e.args?.beginData?.dirtyObjects ?? 0); const total = lay.map((e) => e.args?.beginData?.totalObjects ?? 0);
console.log('   layouts', lay.length, 'dirty median', dirty.sort((a,b)=>a-b)[dirty.length>>1], 'total median', total.sort((a,b)=>a-b)[total.length>>1]);
const st = on.filter((e) => e.name === 'UpdateLayoutTree' && e.ph === 'X').map((e) => e.args?.elementCount ?? 0).sort((a,b)=>a-b);
console.log('   style elements median', st[st.length>>1], 'max', st[st.length-1]);
await page.close();
}
await browser.close(); await app.close();

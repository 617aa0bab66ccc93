// The interface against a broken or hostile bridge: wrong shapes, unknown
// events, hangs, floods and failing saves. History survives, no page goes blank,
// and floods stay cheap.
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { json, openSSE, sseFrame } from '../src/api/testing/loopbackBridge';
import { openSession, type Session } from './browser';
import { hang, STATE, StandInBridge, storedTurns, tree } from './standInBridge';

let s: Session;
let bridge: StandInBridge | undefined;

beforeAll(async () => {
  s = await openSession();
});
afterAll(async () => {
  await s?.close();
});
afterEach(async () => {
  await bridge?.close();
  bridge = undefined;
});

const composer = (page: Page) => page.getByRole('textbox', { name: 'Message the assistant' });
const transcript = (page: Page) => page.getByRole('list', { name: 'Chat transcript' });
const nav = (page: Page) => page.getByRole('navigation', { name: 'Main' });

async function open(b: StandInBridge): Promise<Page> {
  const page = await s.context.newPage();
  await page.goto(`${b.url}/`);
  return page;
}

async function send(page: Page, text: string) {
  await composer(page).fill(text);
  await composer(page).press('Enter');
}

/** A reply route that writes the given wire text, then ends the stream. */
function reply(...frames: string[]) {
  return (_q: unknown, res: Parameters<typeof openSSE>[0]) => {
    const w = openSSE(res);
    for (const f of frames) w.raw(f);
    w.end();
  };
}

async function expectNoBrokenRegion(page: Page) {
  await expect(page.locator('body').innerText()).resolves.not.toMatch(/failed to render/);
}

describe('history survives a broken bridge', () => {
  it('a 2xx chat-tree answer that is not a tree is a failed load: nothing is saved over the history', async () => {
    for (const body of [{ error: 'database is locked' }, null, { workspaces: null }]) {
      bridge = await StandInBridge.start({ routes: { 'GET /api/chats': json(body) } });
      const page = await open(bridge);
      await page.getByRole('heading', { name: 'Chats could not be loaded' }).waitFor();
      await page.getByText('chats: invalid response').waitFor();
      // No seed tree: no workspace panel, no composer, and no save.
      await expect(composer(page).count()).resolves.toBe(0);
      await page.waitForTimeout(600);
      expect(bridge.requests('/api/chats').filter((r) => r.method === 'PUT')).toEqual([]);
      // Once the bridge answers a tree, "Try again" loads it.
      bridge.routes({ 'GET /api/chats': (q, res) => json(tree())(q, res) });
      await page.getByRole('button', { name: 'Try again' }).click();
      await nav(page).getByText('Pricing review').first().waitFor();
      await page.close();
      await bridge.close();
      bridge = undefined;
    }
  });

  it('unknown reply frames change nothing, wrong-typed ones render, and the reply survives a reload', async () => {
    bridge = await StandInBridge.start({
      routes: {
        'POST /api/chat': reply(
          sseFrame('meta', { personaId: 'developer', scope: 'code', model: 'm' }),
          sseFrame('thinking', { text: 'internal musing' }),
          sseFrame(undefined, { text: 'frame without an event line' }),
          sseFrame('tool_call', { toolCallId: 'c1', toolName: 42, arguments: ['x'], step: 1 }),
          sseFrame('assistant', { text: 'Margins are ', step: 1 }),
          sseFrame('assistant', { text: 7, step: 1 }),
          sseFrame('done', { text: 'Margins are 7 percent.', steps: 1 }),
        ),
      },
    });
    const page = await open(bridge);
    await send(page, 'What are the margins?');
    await transcript(page).getByText('Margins are 7 percent.').waitFor();
    await expect(transcript(page).innerText()).resolves.not.toMatch(
      /internal musing|without an event/,
    );
    await expectNoBrokenRegion(page);
    // The saved tree holds the reply, not an event object.
    await expect
      .poll(() => storedTurns(bridge!.stored).map((t) => t.content))
      .toEqual(['What are the margins?', 'Margins are 7 percent.']);

    // An error event whose err is an object ends the turn with its text.
    bridge.routes({
      'POST /api/chat': reply(sseFrame('error', { err: { message: 'model overloaded' } })),
    });
    await send(page, 'Again?');
    await transcript(page).getByText('model overloaded').waitFor();
    await expectNoBrokenRegion(page);

    await page.reload();
    await transcript(page).getByText('Margins are 7 percent.').waitFor();
    await transcript(page).getByText('model overloaded').waitFor();
    await page.close();
  });

  it('saves one at a time, retries failures with a lasting notice, and the newest tree ends on the bridge', async () => {
    bridge = await StandInBridge.start();
    const b = bridge;
    // The first save is slow; the next three fail; then the bridge recovers.
    b.routes({
      'PUT /api/chats': b.saveWith(
        (n) => (n >= 2 && n <= 4 ? 'fail' : 'ok'),
        (n) => (n === 1 ? 1500 : 0),
      ),
      'POST /api/chat': (q, res) => {
        const text = (q.json as { messages: { content: string }[] }).messages.at(-1)!.content;
        reply(sseFrame('done', { text: `Answer to ${text}`, steps: 1 }))(q, res);
      },
    });
    const page = await open(b);
    await send(page, 'first');
    await transcript(page).getByText('Answer to first').waitFor();
    await expect
      .poll(() => b.requests('/api/chats').filter((r) => r.method === 'PUT').length)
      .toBe(1);
    await send(page, 'second');
    await transcript(page).getByText('Answer to second').waitFor();
    const notice = page
      .getByRole('alert')
      .filter({ hasText: 'Changes to your chats are not being saved.' });
    await notice.waitFor({ timeout: 15_000 });
    await expect(notice.innerText()).resolves.toContain('save chats: 503');
    await notice.waitFor({ state: 'detached', timeout: 15_000 });
    expect(b.mostSavesAtOnce).toBe(1);
    expect(storedTurns(b.stored).map((t) => t.content)).toEqual([
      'first',
      'Answer to first',
      'second',
      'Answer to second',
    ]);
    await page.reload();
    await transcript(page).getByText('Answer to second').waitFor();
    await page.close();
  });
});

describe('no page goes blank', () => {
  it('a null state ends in a boot error with a way to retry', async () => {
    bridge = await StandInBridge.start({ routes: { 'GET /api/state': json(null) } });
    const page = await open(bridge);
    await page.getByRole('heading', { name: 'tovi could not start' }).waitFor();
    await page.getByText('state: invalid response').waitFor();
    bridge.routes({ 'GET /api/state': json(STATE) });
    await page.getByRole('button', { name: 'Try again' }).click();
    await nav(page).getByText('Pricing review').first().waitFor();
    await page.close();
  });

  it('wrong-shaped readiness, personas and catalogues leave every region on screen', async () => {
    bridge = await StandInBridge.start({
      routes: {
        'GET /api/state': json({ ...STATE, personas: { developer: { id: 'developer' } } }),
        'POST /api/readiness/probe': json({
          overall: 'warn',
          checks: [null, { id: 'sap', status: 3 }],
        }),
        'GET /api/skills': json(null),
        'GET /api/agents': json(null),
      },
    });
    const page = await open(bridge);
    await composer(page).waitFor();
    await page.getByRole('button', { name: /^Readiness: / }).waitFor();
    await expect(page.getByRole('banner').innerText()).resolves.toContain('Brask: Ready');
    await nav(page).getByText('Pricing review').first().waitFor();
    await expectNoBrokenRegion(page);

    // Readiness answering null is a failed probe, not a blank page.
    bridge.routes({ 'POST /api/readiness/probe': json(null) });
    await page.reload();
    await composer(page).waitFor();
    await page.getByRole('button', { name: /^Readiness: / }).click();
    await page
      .getByRole('dialog', { name: 'Readiness' })
      .getByText('readiness: invalid response')
      .waitFor();
    await page.close();
  });

  it.each([
    ['readiness probe', 'POST /api/readiness/probe'],
    ['settings request', 'GET /api/settings'],
  ])('the chats appear while the %s hangs', async (_n, route) => {
    bridge = await StandInBridge.start({ routes: { [route]: hang } });
    const page = await open(bridge);
    await nav(page).getByText('Pricing review').first().waitFor();
    await composer(page).waitFor();
    await page.close();
  });
});

describe('floods stay cheap', () => {
  it('a 20 MB event streams through without freezing the page', async () => {
    const padding = 'x'.repeat(20 * 1024 * 1024);
    bridge = await StandInBridge.start({
      routes: {
        'POST /api/chat': async (_q, res) => {
          const w = openSSE(res);
          const frame = sseFrame('meta', {
            personaId: 'developer',
            scope: 'code',
            model: 'm',
            padding,
          });
          for (let i = 0; i < frame.length; i += 64 * 1024) w.raw(frame.slice(i, i + 64 * 1024));
          w.raw(sseFrame('done', { text: 'after the flood', steps: 1 }));
          w.end();
        },
      },
    });
    const page = await open(bridge);
    await page.evaluate(() => {
      const w = window as unknown as { __longest: number };
      w.__longest = 0;
      new PerformanceObserver((l) => {
        for (const e of l.getEntries()) w.__longest = Math.max(w.__longest, e.duration);
      }).observe({ type: 'longtask' });
    });
    await send(page, 'flood');
    await transcript(page).getByText('after the flood').waitFor({ timeout: 30_000 });
    const longest = await page.evaluate(
      () => (window as unknown as { __longest: number }).__longest,
    );
    console.log(`20 MB event: longest task ${longest.toFixed(0)} ms`);
    await page.close();
  });

  it('a 64 KiB unbroken token wraps inside the bubble', async () => {
    const token = 'A'.repeat(64 * 1024);
    bridge = await StandInBridge.start({
      tree: tree([
        { id: 't-1', role: 'user', content: 'long' },
        { id: 't-2', role: 'assistant', content: token },
      ]),
    });
    const page = await open(bridge);
    const bubble = transcript(page).locator('.turn__bubble').last();
    await bubble.waitFor();
    const box = (await bubble.boundingBox())!;
    const list = (await transcript(page).boundingBox())!;
    expect(box.x + box.width).toBeLessThanOrEqual(list.x + list.width + 1);
    expect(box.height).toBeGreaterThan(200);
    const ms = await bubble.evaluate((el) => {
      const t0 = performance.now();
      (el as HTMLElement).style.width = '90%';
      void (el as HTMLElement).offsetHeight;
      return performance.now() - t0;
    });
    console.log(`64 KiB token: relayout ${ms.toFixed(1)} ms`);
    await page.close();
  });

  it('2,000 bridge error lines merge and stay off the composer', async () => {
    bridge = await StandInBridge.start();
    const page = await open(bridge);
    await composer(page).waitFor();
    await expect.poll(() => bridge!.logs !== undefined).toBe(true);
    let wire = '';
    for (let i = 0; i < 2000; i++) {
      const msg = i % 2 ? 'sap: connection reset' : `sap: request ${i % 50} failed`;
      wire += sseFrame('log', { id: String(i), ts: i, level: 'error', src: 'backend', msg });
    }
    bridge.logs!.raw(wire);
    await page.getByText('sap: connection reset').waitFor();
    const shown = page.getByRole('button', { name: 'Dismiss notification' });
    await expect.poll(() => shown.count()).toBeGreaterThan(0);
    expect(await shown.count()).toBeLessThanOrEqual(4);
    await page.getByText(/more notifications/).waitFor();
    // The composer stays reachable: its centre is the composer itself, not a toast.
    const box = (await composer(page).boundingBox())!;
    const hit = await page.evaluate(
      ([x, y]) => document.elementFromPoint(x!, y!)?.getAttribute('aria-label') ?? '',
      [box.x + box.width / 2, box.y + box.height / 2],
    );
    expect(hit).toBe('Message the assistant');
    await page.getByRole('button', { name: 'Dismiss all' }).click();
    await expect(shown.count()).resolves.toBe(0);
    await page.close();
  });

  it('a report reaches no bridge operation, in the pane or a new tab, and its height flood is capped', async () => {
    const report = [
      '<!doctype html><html><head><title>R</title></head><body><p id="r">Quarterly report</p><div style="height:1500px"></div><script>',
      'try { fetch("/api/shutdown", { method: "POST", mode: "no-cors" }).catch(() => {}); } catch (e) {}',
      'try { fetch("/api/request", { method: "POST", mode: "no-cors", body: JSON.stringify({ tool: "RunQuery", arguments: { sql_query: "DELETE FROM T" } }) }).catch(() => {}); } catch (e) {}',
      'try { navigator.sendBeacon("/api/flows", "x"); } catch (e) {}',
      'try { new Image().src = "/api/state?img=1"; } catch (e) {}',
      'try { var l = document.createElement("link"); l.rel = "prefetch"; l.href = "/api/state?prefetch=1"; document.head.appendChild(l); } catch (e) {}',
      'try { var f = document.createElement("form"); f.method = "POST"; f.action = "/api/shutdown"; document.body.appendChild(f); f.submit(); } catch (e) {}',
      'for (var i = 0; i < 5000; i++) parent.postMessage({ type: "tovi-preview-height", h: 300 + i }, "*");',
      '</script></body></html>',
    ].join('\n');
    const content = 'Here it is.\n\n```html-report title="Quarterly"\n' + report + '\n```\n';
    bridge = await StandInBridge.start({
      tree: tree([
        { id: 't-1', role: 'user', content: 'report please' },
        { id: 't-2', role: 'assistant', content },
      ]),
    });
    const page = await open(bridge);
    const pane = page.getByRole('complementary', { name: 'HTML preview' });
    await pane.waitFor();
    await page.frameLocator('.preview-panel__frame').getByText('Quarterly report').waitFor();
    const popup = page.waitForEvent('popup');
    await pane.getByRole('button', { name: /Open in new tab/ }).click();
    const tab = await popup;
    await tab.frameLocator('iframe').getByText('Quarterly report').waitFor();
    await page.waitForTimeout(800);
    for (const p of ['/api/shutdown', '/api/request', '/api/flows'])
      expect(bridge.requests(p), p).toEqual([]);
    expect(
      bridge.requests('/api/state').filter((r) => r.query.has('img') || r.query.has('prefetch')),
    ).toEqual([]);
    // After the flood (up to 5,299 px) the pane follows the report's own height (about 1,500 px).
    await expect
      .poll(async () =>
        parseFloat(
          await page
            .locator('.preview-panel__frame')
            .evaluate((el) => (el as HTMLElement).style.height),
        ),
      )
      .toBeLessThan(2000);
    const h = await page
      .locator('.preview-panel__frame')
      .evaluate((el) => parseFloat((el as HTMLElement).style.height));
    expect(h).toBeGreaterThan(1500);
    await tab.close();
    await page.close();
  });
});

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
// @ts-expect-error plain JavaScript helper shared with the benchmarks
import { buildHarness } from '../bench/harness/transcript/build.mjs';
import { openSession, type Session } from './browser';

interface Probe {
  ok: boolean;
  value?: string;
  error?: string;
}
type Probes = Record<string, Probe>;

let s: Session;
let harness: { url: string; close(): Promise<void> };

beforeAll(async () => {
  harness = await buildHarness();
  s = await openSession();
}, 120_000);
afterAll(async () => {
  await s?.close();
  await harness?.close();
});

async function probesOf(page: Session['page']): Promise<Probes> {
  await page.waitForFunction(
    () => (window as unknown as { __probes: unknown[] }).__probes.length > 0,
  );
  return (await page.evaluate(
    () => (window as unknown as { __probes: unknown[] }).__probes[0],
  )) as Probes;
}

function expectIsolated(p: Probes) {
  expect(p.origin).toEqual({ ok: true, value: 'null' });
  for (const k of [
    'parentDocument',
    'parentStorage',
    'topNative',
    'parentNative',
    'parentCookie',
  ]) {
    expect(p[k]?.ok, k).toBe(false);
  }
  for (const k of ['ownStorage', 'writeStorage', 'cookie']) expect(p[k]?.ok, k).toBe(false);
  expect(p.ownNative).toEqual({ ok: true, value: 'undefined' });
}

describe('report preview sandbox', () => {
  it('keeps a hostile report away from the page, its storage, cookies and the native bridge', async () => {
    const { page } = s;
    await page.goto(`${harness.url}?mode=report`);
    const probes = await probesOf(page);
    expectIsolated(probes);
    expect(await page.evaluate(() => localStorage.getItem('tovi.secret'))).toBe('keep-me');
    expect(await page.evaluate(() => document.cookie)).toContain('tovi_session=secret-cookie');
  });

  it('sizes the frame from its own height messages only', async () => {
    const { page } = s;
    await page.goto(`${harness.url}?mode=report`);
    const frame = page.locator('iframe[title="Hostile report"]');
    await expect.poll(async () => (await frame.boundingBox())?.height ?? 0).toBeGreaterThan(600);
    const before = (await frame.boundingBox())!.height;
    // The page itself posting a height message is not the frame: ignored.
    await page.evaluate(() => window.postMessage({ type: 'tovi-preview-height', h: 5 }, '*'));
    await page.waitForTimeout(100);
    expect((await frame.boundingBox())!.height).toBe(before);
    expect(await frame.getAttribute('sandbox')).toBe('allow-scripts allow-popups');
  });

  it('opens the report in a new tab under the same restrictions', async () => {
    const { page, context } = s;
    await page.goto(`${harness.url}?mode=report`);
    await probesOf(page);
    const [tab] = await Promise.all([
      context.waitForEvent('page'),
      page.getByRole('button', { name: /Open in new tab/ }).click(),
    ]);
    await tab.waitForLoadState();
    expect(tab.url()).toMatch(/^blob:/);
    // The tab's own document is only a sandboxed frame holding the report.
    expect(await tab.evaluate(() => document.scripts.length)).toBe(0);
    expect(await tab.evaluate(() => window.opener)).toBeNull();
    const inner = tab.frames().find((f) => f !== tab.mainFrame());
    expect(inner).toBeDefined();
    await inner!.waitForFunction(() => document.getElementById('h') !== null);
    expect(await inner!.evaluate(() => self.origin)).toBe('null');
    expect(
      await inner!.evaluate(() => {
        try {
          return String(parent.document.title);
        } catch (e) {
          return `blocked: ${(e as Error).name}`;
        }
      }),
    ).toBe('blocked: SecurityError');
    expect(await tab.locator('iframe').getAttribute('sandbox')).toBe('allow-scripts allow-popups');
    await tab.close();
  });
});

// The same harness page also holds a long chat: the transcript list must load
// earlier turns on scroll-up without moving what the user is reading.
describe('long transcript in Chromium', () => {
  it('opens at the newest turns and keeps the reading position while loading earlier ones', async () => {
    const { page } = s;
    await page.goto(`${harness.url}?mode=long`);
    const mounted = () => page.locator('.transcript__item').count();
    await expect.poll(mounted).toBe(40);
    await page.waitForTimeout(300);
    expect(await mounted()).toBe(40);
    expect(await page.getByText('Message number 1999').isVisible()).toBe(true);

    const topOf = (n: number) =>
      page.evaluate((id) => {
        const el = document.getElementById('scroller')!;
        const item = [...el.querySelectorAll('.turn')].find(
          (t) => t.textContent === `Message number ${id}`,
        )!;
        return item.getBoundingClientRect().top - el.getBoundingClientRect().top;
      }, n);
    // Scroll up to the oldest mounted turn; measure before the observer can react.
    const before = await page.evaluate(() => {
      const el = document.getElementById('scroller')!;
      el.scrollBy(0, -200);
      el.scrollTop = 0;
      const item = [...el.querySelectorAll('.turn')].find(
        (t) => t.textContent === 'Message number 1960',
      )!;
      return item.getBoundingClientRect().top - el.getBoundingClientRect().top;
    });
    await expect.poll(mounted).toBeGreaterThan(40);
    await page.waitForTimeout(200);
    // Earlier turns went in above it; the turn the user was reading stayed where it was.
    expect(Math.abs((await topOf(1960)) - before)).toBeLessThan(60);
    expect(await mounted()).toBeLessThan(2000);
  });
});

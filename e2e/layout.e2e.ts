import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openSession, type Session } from './browser';

// Geometry as the user meets it: measured from the real page at the usual
// window and at the smallest one the shell allows.
const VIEWPORTS = [
  { width: 1440, height: 900 },
  { width: 960, height: 600 },
] as const;

interface Box {
  top: number;
  bottom: number;
  left: number;
  right: number;
  width: number;
  height: number;
}

const box = (loc: Locator): Promise<Box> =>
  loc.evaluate((e) => {
    const r = e.getBoundingClientRect();
    return {
      top: r.top,
      bottom: r.bottom,
      left: r.left,
      right: r.right,
      width: r.width,
      height: r.height,
    };
  });

let s: Session;
beforeAll(async () => {
  s = await openSession();
});
afterAll(async () => {
  await s?.close();
});

async function openDemo(viewport: { width: number; height: number }, query = ''): Promise<Page> {
  const page = await s.browser.newPage({ viewport });
  await page.goto(`${s.baseUrl}/?demo=1${query}`);
  await page.getByRole('textbox', { name: 'Message the assistant' }).waitFor();
  return page;
}

describe.each(VIEWPORTS)('popovers at $width×$height', (viewport) => {
  // Side and alignment are what each menu asks of the kit's placement.
  const MENUS: {
    name: string;
    trigger: (p: Page) => Locator;
    panel: (p: Page) => Locator;
    side: 'up' | 'down';
    align: 'start' | 'end';
  }[] = [
    {
      name: 'run options',
      trigger: (p) => p.getByRole('button', { name: /^Run options/ }),
      panel: (p) => p.getByRole('dialog', { name: 'Run options' }),
      side: 'up',
      align: 'start',
    },
    {
      name: 'add to chat',
      trigger: (p) => p.getByRole('button', { name: 'Add to chat' }),
      panel: (p) => p.getByRole('dialog', { name: 'Add to chat' }),
      side: 'up',
      align: 'start',
    },
    {
      name: 'system picker',
      trigger: (p) => p.getByRole('button', { name: /^Attach SAP systems/ }),
      panel: (p) => p.getByRole('dialog', { name: 'Attach SAP systems' }),
      side: 'up',
      align: 'start',
    },
    {
      name: 'model menu',
      trigger: (p) => p.getByRole('button', { name: 'Model' }),
      panel: (p) => p.getByRole('listbox', { name: 'Chat model' }),
      side: 'up',
      align: 'end',
    },
    {
      name: 'readiness',
      trigger: (p) => p.getByRole('button', { name: /^Readiness/ }),
      panel: (p) => p.getByRole('dialog', { name: 'Readiness' }),
      side: 'down',
      align: 'end',
    },
  ];

  it('each menu opens beside its trigger, aligned as asked, inside the window', async () => {
    const page = await openDemo(viewport);
    const seen: Record<string, unknown> = {};
    const want: Record<string, unknown> = {};
    for (const m of MENUS) {
      const trigger = m.trigger(page);
      const before = await box(trigger);
      await trigger.click();
      const panel = m.panel(page);
      await panel.waitFor();
      const t = await box(trigger);
      const p = await box(panel);
      const gap = m.side === 'up' ? t.top - p.bottom : p.top - t.bottom;
      const edge = m.align === 'start' ? p.left - t.left : p.right - t.right;
      seen[m.name] = {
        triggerStayed: Math.abs(t.top - before.top) < 1 && Math.abs(t.left - before.left) < 1,
        touches: gap >= 0 && gap <= 8,
        aligned: Math.abs(edge) <= 2,
        inside:
          p.top >= 0 && p.left >= 0 && p.bottom <= viewport.height && p.right <= viewport.width,
      };
      want[m.name] = { triggerStayed: true, touches: true, aligned: true, inside: true };
      await page.keyboard.press('Escape');
      await expect.poll(() => panel.count()).toBe(0);
    }
    expect(seen).toEqual(want);
    await page.close();
  });
});

const composer = (p: Page) => p.getByRole('textbox', { name: 'Message the assistant' });
const inWindow = (b: Box, vp: { width: number; height: number }) =>
  b.top >= 0 && b.left >= 0 && b.bottom <= vp.height + 0.5 && b.right <= vp.width + 0.5;

describe('the document never scrolls', () => {
  it('in a chat of 20 turns, a wheel over any part of the frame leaves the page at 0', async () => {
    const viewport = VIEWPORTS[0];
    const page = await openDemo(viewport);
    const items = page.locator('[aria-label="Chat transcript"] > li > [role="listitem"]');
    for (let i = 1; i <= 10; i++) {
      await composer(page).fill(`Question ${i}: which company codes are there?`);
      await composer(page).press('Enter');
      await expect.poll(() => items.count(), { timeout: 15_000 }).toBeGreaterThanOrEqual(2 * i);
      await page.getByRole('button', { name: 'Send' }).waitFor({ timeout: 15_000 });
    }
    const doc = () =>
      page.evaluate(() => ({
        scrollHeight: document.documentElement.scrollHeight,
        top: document.scrollingElement?.scrollTop ?? -1,
      }));
    expect(await doc()).toEqual({ scrollHeight: viewport.height, top: 0 });
    const parts = {
      'side navigation': page.getByRole('navigation', { name: 'Main' }),
      transcript: page.getByRole('list', { name: 'Chat transcript' }),
      composer: composer(page),
      'top bar': page.locator('.topbar'),
    };
    for (const [name, loc] of Object.entries(parts)) {
      const b = await box(loc);
      await page.mouse.move(b.left + b.width / 2, b.top + Math.min(b.height / 2, 40));
      await page.mouse.wheel(0, 3000);
      await page.waitForTimeout(150);
      expect({ name, ...(await doc()) }).toEqual({
        name,
        scrollHeight: viewport.height,
        top: 0,
      });
    }
    await page.close();
  });
});

describe.each(VIEWPORTS)('panels in view at $width×$height', (viewport) => {
  it('the transcript fills the column from the chat head to the composer, newest turn in view', async () => {
    const page = await openDemo(viewport);
    await composer(page).fill('Which company codes are there?');
    await composer(page).press('Enter');
    await page.getByRole('button', { name: 'Send' }).waitFor({ timeout: 15_000 });
    const scroller = await box(page.locator('.chat-view__transcript'));
    const head = await box(page.locator('.chat-head'));
    const bar = await box(page.locator('.composer'));
    // Below the head and above the composer, with no more than their margins between.
    expect(scroller.top).toBeGreaterThanOrEqual(head.bottom - 0.5);
    expect(scroller.top - head.bottom).toBeLessThan(24);
    expect(scroller.bottom).toBeLessThanOrEqual(bar.top + 0.5);
    expect(bar.top - scroller.bottom).toBeLessThan(24);
    expect(scroller.width).toBeGreaterThan(300);
    const last = await box(
      page.locator('[aria-label="Chat transcript"] > li > [role="listitem"]').last(),
    );
    expect(last.bottom).toBeLessThanOrEqual(scroller.bottom + 0.5);
    expect(last.bottom).toBeGreaterThan(scroller.top);
    expect(inWindow(bar, viewport)).toBe(true);
    await page.close();
  });

  it('expanded session notes lie inside the window and leave the chat head in place', async () => {
    const page = await openDemo(viewport);
    const head = page.locator('.chat-head');
    const headBefore = await box(head);
    const notes = page.getByRole('region', { name: 'session notes' });
    await notes.getByRole('button', { name: /^Session notes \(\d+\)/ }).click();
    const first = notes.locator('.notes-panel__row').first();
    await first.waitFor();
    await first.click();
    await notes.getByRole('button', { name: 'Close note' }).waitFor();
    await expect.poll(async () => inWindow(await box(notes), viewport)).toBe(true);
    expect(inWindow(await box(notes.getByRole('button', { name: 'Close note' })), viewport)).toBe(
      true,
    );
    expect((await box(head)).top).toBeCloseTo(headBefore.top, 0);
    expect(await page.evaluate(() => document.getElementById('main-view')?.scrollTop ?? -1)).toBe(
      0,
    );
    await page.close();
  });

  it('the report pane keeps its minimum width and its head inside the window', async () => {
    const page = await openDemo(viewport);
    const chat = page.locator('nav button[title="Fit-Gap — DEV vs QA"]');
    await chat.click();
    const pane = page.getByRole('complementary', { name: 'HTML preview' });
    await pane.waitFor();
    const p = await box(pane);
    expect(p.width).toBeGreaterThanOrEqual(360);
    expect(inWindow(p, viewport)).toBe(true);
    const controls = await pane.locator('.preview-panel__bar button').all();
    expect(controls.length).toBeGreaterThanOrEqual(3);
    for (const c of controls) {
      const name = (await c.getAttribute('aria-label')) ?? (await c.textContent());
      expect({ name, inside: inWindow(await box(c), viewport) }).toEqual({ name, inside: true });
    }
    expect(inWindow(await box(page.locator('.chat-view__main')), viewport)).toBe(true);
    await page.close();
  });

  it('the report frame is as tall as the whole report document', async () => {
    const page = await openDemo(viewport);
    await page.locator('nav button[title="Fit-Gap — DEV vs QA"]').click();
    const iframe = page.getByRole('complementary', { name: 'HTML preview' }).locator('iframe');
    await iframe.waitFor();
    const frame = await (await iframe.elementHandle())!.contentFrame();
    await frame!.waitForLoadState();
    // Inside the frame nothing is left below its bottom edge: the last line shows.
    await expect
      .poll(() =>
        frame!.evaluate(() => {
          const last = document.body.lastElementChild?.getBoundingClientRect().bottom ?? 0;
          const margin = parseFloat(getComputedStyle(document.body).marginBottom) || 0;
          return {
            hiddenBelow: document.documentElement.scrollHeight - window.innerHeight,
            lastLineCut: Math.ceil(last + margin) > window.innerHeight,
          };
        }),
      )
      .toEqual({ hiddenBelow: 0, lastLineCut: false });
    await page.close();
  });
});

describe.each(VIEWPORTS)('flow page at $width×$height', (viewport) => {
  it('brings a trial run’s result into view and focus, and says why a foreign chat cannot open', async () => {
    const page = await openDemo(viewport);
    await page
      .getByRole('navigation', { name: 'Main' })
      .getByRole('button', { name: 'Flow' })
      .click();
    await page.getByRole('button', { name: '+ New Flow' }).click();
    await page.getByRole('region', { name: 'Flow canvas surface' }).waitFor();
    expect(await page.locator('h1').allTextContents()).toEqual(['Flow']);
    await page.getByRole('button', { name: 'Run', exact: true }).click();
    const result = page.getByRole('region', { name: 'Run result' }).filter({
      has: page.getByRole('button', { name: 'Close result' }),
    });
    await result.waitFor();
    const detail = page.locator('.flow-page__detail');
    await expect
      .poll(async () => {
        const r = await box(result);
        const d = await box(detail);
        return {
          top: r.top >= d.top - 1 && r.top < d.bottom - 40,
          inWindow: r.top < viewport.height,
        };
      })
      .toEqual({ top: true, inWindow: true });
    await expect
      .poll(() => page.evaluate(() => document.activeElement?.getAttribute('aria-label')))
      .toBe('Run result');

    await result.getByRole('button', { name: 'Open in chat' }).click();
    await page.getByText('The chat of this run is not in the current workspace.').waitFor();
    expect(await page.locator('.app').getAttribute('data-view')).toBe('flow');
    await page.close();
  });
});

describe('focus and fields', () => {
  it('regenerate hands focus to the transcript that receives the new reply', async () => {
    const page = await openDemo(VIEWPORTS[0]);
    await composer(page).fill('Which company codes are there?');
    await composer(page).press('Enter');
    const again = page.getByRole('button', { name: 'regenerate reply' });
    await again.waitFor({ timeout: 15_000 });
    await again.focus();
    await page.keyboard.press('Enter');
    const focused = () =>
      page.evaluate(() =>
        document.activeElement === document.body
          ? 'body'
          : (document.activeElement?.getAttribute('aria-label') ?? ''),
      );
    expect(await focused()).toBe('Chat transcript');
    await again.waitFor({ timeout: 15_000 });
    expect(await focused()).toBe('Chat transcript');
    await page.close();
  });

  it('native selects and text fields take the kit’s look', async () => {
    const page = await openDemo(VIEWPORTS[0]);
    const look = (loc: Locator) =>
      loc.evaluate((el) => {
        const cs = getComputedStyle(el);
        return {
          font: cs.fontFamily === getComputedStyle(document.body).fontFamily,
          radius: cs.borderTopLeftRadius,
        };
      });
    const kit = { font: true, radius: '6px' };
    expect(await look(page.getByRole('combobox', { name: /workspace/i }))).toEqual(kit);
    await page.getByRole('button', { name: 'Add to chat' }).click();
    expect(await look(page.getByRole('textbox', { name: 'Filter skills' }))).toEqual(kit);
    await page.keyboard.press('Escape');
    await page.locator('nav button[title="Fit-Gap — DEV vs QA"]').click();
    await page
      .getByRole('complementary', { name: 'HTML preview' })
      .getByRole('button', { name: /Save/ })
      .click();
    const dialog = page.getByRole('dialog', { name: 'Save as dashboard' });
    expect(await look(dialog.getByRole('textbox', { name: 'Name' }))).toEqual(kit);
    await page.close();
  });
});

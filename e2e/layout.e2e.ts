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
        inside: p.top >= 0 && p.left >= 0 && p.bottom <= viewport.height && p.right <= viewport.width,
      };
      want[m.name] = { triggerStayed: true, touches: true, aligned: true, inside: true };
      await page.keyboard.press('Escape');
      await expect.poll(() => panel.count()).toBe(0);
    }
    expect(seen).toEqual(want);
    await page.close();
  });
});

import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openSession, type Session } from './browser';

let s: Session;
beforeAll(async () => {
  s = await openSession();
});
afterAll(async () => {
  await s?.close();
});

async function box(l: Locator) {
  const b = await l.boundingBox();
  if (!b) throw new Error('not laid out');
  return b;
}

/** Inside the window, at least one line high, and not hidden under the top bar. */
async function expectBelowTopBar(page: Page, l: Locator) {
  const vp = page.viewportSize()!;
  const b = await box(l);
  const bar = await box(page.locator('.topbar, header').first());
  expect(b.y).toBeGreaterThanOrEqual(bar.y + bar.height - 1);
  expect(b.x).toBeGreaterThanOrEqual(0);
  expect(b.x + b.width).toBeLessThanOrEqual(vp.width + 1);
  expect(b.y + b.height).toBeLessThanOrEqual(vp.height);
  expect(b.height).toBeGreaterThanOrEqual(20);
}

describe('updater in the demo update mode', () => {
  it('the banner and the settings card follow a check, a download and the restart', async () => {
    const page = await s.context.newPage();
    await page.goto(`${s.baseUrl}/?demo=1&update=1`);
    const banner = page.locator('.update-banner');

    // The check at open finds the demo version.
    await banner.getByText('Version 0.0.0-demo is available.').waitFor();
    await expectBelowTopBar(page, banner);
    const install = banner.getByRole('button', { name: 'Install and restart' });
    expect(await install.isVisible()).toBe(true);

    // The card shows the same state: one updater for the whole frame.
    await page
      .getByRole('navigation', { name: 'Main' })
      .getByRole('button', { name: 'Settings' })
      .click();
    await page
      .getByRole('navigation', { name: 'Settings sections' })
      .getByRole('button', { name: /^Updates/ })
      .click();
    const card = page.locator('.updates-card');
    await card.getByText('Version 0.0.0-demo is available.').waitFor();
    const cardBox = await box(card);
    const panel = await box(page.locator('[data-section="updates"]'));
    expect(cardBox.x).toBeGreaterThanOrEqual(panel.x - 1);
    expect(cardBox.x + cardBox.width).toBeLessThanOrEqual(panel.x + panel.width + 1);

    await install.click();
    const bar = banner.getByRole('progressbar', { name: 'Update download' });
    await bar.waitFor();
    await expectBelowTopBar(page, banner);

    await banner.getByText('Version 0.0.0-demo is installed. Restart tovi to finish.').waitFor();
    expect(await banner.getByRole('button', { name: 'Restart now' }).isVisible()).toBe(true);
    await card.getByText('Version 0.0.0-demo is installed. Restarting…').waitFor();
    expect(await card.getByRole('button', { name: 'Restart now' }).isVisible()).toBe(true);

    // Colour is not the only sign: the notice is text, readable against its ground.
    const [fg, bg] = await banner.evaluate((el) => {
      const cs = getComputedStyle(el);
      return [cs.color, cs.backgroundColor];
    });
    expect(fg).not.toBe(bg);
    await page.close();
  });
});

// The region picker page and the overlay switch in Chromium, each against a
// stand-in for the shell's page-to-native object that records every call.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openSession, type Session } from './browser';

let s: Session;
beforeAll(async () => {
  s = await openSession();
});
afterAll(async () => {
  await s?.close();
});

interface Call {
  cmd: string;
  args: Record<string, unknown>;
}

// Installs the stand-in before any page script runs. `answers` maps a command
// to its answer; a string starting with "reject:" rejects with the rest.
async function withNative(page: Page, answers: Record<string, unknown>) {
  await page.addInitScript((answers: Record<string, unknown>) => {
    const w = window as unknown as Record<string, unknown>;
    const calls: Call[] = [];
    const listeners = new Map<string, ((e: unknown) => void)[]>();
    w.__calls = calls;
    w.__answers = answers;
    w.__emit = (event: string, payload: unknown) =>
      (listeners.get(event) ?? []).forEach((h) => h({ event, payload }));
    // A 1920x1080 frame: the left half red, the right half blue.
    w.__frame = () => {
      const c = document.createElement('canvas');
      c.width = 1920;
      c.height = 1080;
      const g = c.getContext('2d')!;
      g.fillStyle = '#ff0000';
      g.fillRect(0, 0, 960, 1080);
      g.fillStyle = '#0000ff';
      g.fillRect(960, 0, 960, 1080);
      return { dataUrl: c.toDataURL('image/png'), width: 1920, height: 1080 };
    };
    w.__TOVI_NATIVE__ = {
      invoke(cmd: string, args: Record<string, unknown> = {}) {
        calls.push({ cmd, args });
        const table = w.__answers as Record<string, unknown>;
        if (cmd === 'get_capture_frame' && table[cmd] === 'frame')
          return Promise.resolve((w.__frame as () => unknown)());
        const a = table[cmd];
        if (typeof a === 'string' && a.startsWith('reject:')) return Promise.reject(a.slice(7));
        return Promise.resolve(a ?? null);
      },
      listen(event: string, handler: (e: unknown) => void) {
        listeners.set(event, [...(listeners.get(event) ?? []), handler]);
        return Promise.resolve(() => {});
      },
    };
  }, answers);
}

const calls = (page: Page) =>
  page.evaluate(() => (window as unknown as { __calls: Call[] }).__calls);

describe('region picker page', () => {
  async function openPicker(answers: Record<string, unknown>) {
    const page = await s.context.newPage();
    await page.setViewportSize({ width: 960, height: 540 });
    await withNative(page, { get_capture_frame: 'frame', ...answers });
    await page.goto(`${s.baseUrl}/region.html`);
    await page.evaluate(() =>
      (window as unknown as { __emit: (e: string, p: unknown) => void }).__emit(
        'region-select-opened',
        {},
      ),
    );
    await page.locator('body[data-frame="1920x1080"]').waitFor();
    return page;
  }

  it('draws the frame over the window, shows the dragged size in frame pixels and sends it', async () => {
    const page = await openPicker({});
    const img = await page.locator('#frame').boundingBox();
    expect(img).toEqual({ x: 0, y: 0, width: 960, height: 540 });
    await expect(page.getByRole('status').innerText()).resolves.toContain('Drag to select');

    await page.mouse.move(100, 100);
    await page.mouse.down();
    await page.mouse.move(300, 250, { steps: 4 });
    await page.mouse.move(500, 400, { steps: 4 });
    const box = await page.locator('#selection').boundingBox();
    expect(box).toEqual({ x: 100, y: 100, width: 400, height: 300 });
    const size = page.locator('#size');
    await expect(size.innerText()).resolves.toBe('800 × 600');
    // The size sits just above the selection's top-left corner, inside the window.
    const label = (await size.boundingBox())!;
    expect(label.x).toBe(100);
    expect(label.y + label.height).toBeLessThanOrEqual(100);
    expect(label.y).toBeGreaterThanOrEqual(0);

    await page.mouse.up();
    await page.waitForFunction(() =>
      (window as unknown as { __calls: Call[] }).__calls.some(
        (c) => c.cmd === 'crop_captured_region',
      ),
    );
    const crop = (await calls(page)).find((c) => c.cmd === 'crop_captured_region');
    expect(crop?.args).toEqual({ rect: { x: 200, y: 200, w: 800, h: 600 } });
    await page.close();
  });

  it('tells a refused crop and cancels on Escape by hiding itself', async () => {
    const page = await openPicker({ crop_captured_region: 'reject:rect too small: 5x100' });
    await page.mouse.move(10, 10);
    await page.mouse.down();
    await page.mouse.move(13, 60);
    await page.mouse.up();
    await page.getByRole('status').getByText('rect too small: 5x100').waitFor();
    await page.keyboard.press('Escape');
    await page.waitForFunction(() =>
      (window as unknown as { __calls: Call[] }).__calls.some(
        (c) => c.cmd === 'plugin:window|hide',
      ),
    );
    await expect(page.locator('#selection').isHidden()).resolves.toBe(true);
    await page.close();
  });

  it('says so when there is no frame, and sends nothing', async () => {
    const page = await s.context.newPage();
    await withNative(page, { get_capture_frame: null });
    await page.goto(`${s.baseUrl}/region.html`);
    await page.evaluate(() =>
      (window as unknown as { __emit: (e: string, p: unknown) => void }).__emit(
        'region-select-opened',
        {},
      ),
    );
    await page.getByRole('status').getByText('No captured frame').waitFor();
    await page.mouse.move(10, 10);
    await page.mouse.down();
    await page.mouse.move(200, 200);
    await page.mouse.up();
    expect((await calls(page)).map((c) => c.cmd)).toEqual(['get_capture_frame']);
    await page.close();
  });
});

describe('screenshot overlay switch', () => {
  async function webSearchSection(answers: Record<string, unknown>) {
    const page = await s.context.newPage();
    await withNative(page, answers);
    await page.goto(`${s.baseUrl}/?demo=1`);
    await page
      .getByRole('navigation', { name: 'Main' })
      .getByRole('button', { name: 'Settings' })
      .click();
    await page
      .getByRole('navigation', { name: 'Settings sections' })
      .getByRole('button', { name: /^Web Search/ })
      .click();
    return page;
  }

  it('shows the shell flag and switches it, in the Screenshot overlay group', async () => {
    const page = await webSearchSection({ get_overlay_enabled: false });
    const group = page.getByRole('region', { name: 'Screenshot overlay' });
    const box = group.getByTestId('overlay-enabled');
    await box.waitFor();
    await expect(box.isChecked()).resolves.toBe(false);
    await expect(group.innerText()).resolves.toContain('Opt/Alt+Shift+T');
    const r = (await box.boundingBox())!;
    expect(r.x).toBeGreaterThanOrEqual(0);
    expect(r.x + r.width).toBeLessThanOrEqual(1280);
    expect(r.y + r.height).toBeLessThanOrEqual(800);
    await box.click();
    await expect(box.isChecked()).resolves.toBe(true);
    const sets = (await calls(page)).filter((c) => c.cmd === 'set_overlay_enabled');
    expect(sets).toEqual([{ cmd: 'set_overlay_enabled', args: { enabled: true } }]);
    await page.close();
  });

  it('returns to the earlier value when the shell refuses', async () => {
    const page = await webSearchSection({
      get_overlay_enabled: false,
      set_overlay_enabled: 'reject:Platform secure storage failure: error code -1',
    });
    const box = page.getByTestId('overlay-enabled');
    await box.click();
    await page.waitForFunction(() =>
      (window as unknown as { __calls: Call[] }).__calls.some(
        (c) => c.cmd === 'set_overlay_enabled',
      ),
    );
    await expect.poll(() => box.isChecked()).toBe(false);
    await page.close();
  });
});

// The transcript harness open in headless Chromium, in the given mode.
import { launchChromium, VIEWPORT } from '../../lib/chromium.mjs';
import { buildHarness } from './build.mjs';

export async function openHarness(mode = 'bench') {
  const harness = await buildHarness();
  let browser;
  try {
    browser = await launchChromium();
    const context = await browser.newContext({ viewport: VIEWPORT });
    const page = await context.newPage();
    await page.goto(`${harness.url}?mode=${mode}`);
    await page.waitForFunction(() => document.title.startsWith('harness ready'));
    return {
      page,
      async close() {
        await browser.close();
        await harness.close();
      },
    };
  } catch (e) {
    await browser?.close();
    await harness.close();
    throw e;
  }
}

import AxeBuilder from '@axe-core/playwright';
import { readFileSync } from 'node:fs';
import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openSession, type Session } from './browser';

let s: Session;
beforeAll(async () => {
  s = await openSession({ viewport: { width: 1400, height: 900 } });
});
afterAll(async () => {
  await s?.close();
});

async function open(query: string): Promise<Page> {
  const page = await s.context.newPage();
  await page.goto(`${s.baseUrl}/?demo=1${query}`);
  return page;
}

async function expectNoAxeViolations(page: Page, selector: string) {
  const results = await new AxeBuilder({ page }).include(selector).analyze();
  expect(
    results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(', ')}`),
  ).toEqual([]);
}

async function box(l: Locator) {
  const b = await l.boundingBox();
  expect(b).not.toBeNull();
  return b!;
}

describe('coding runs', () => {
  it('a run started at load is followed in the run-log drawer through approval to its end', async () => {
    const page = await open('&coding-run=1');
    await page.getByRole('heading', { name: 'Coding runs', level: 2 }).waitFor();
    await page.getByText('Phase: awaiting plan approval').first().waitFor();
    await expectNoAxeViolations(page, '.coding');
    await page.getByRole('button', { name: 'Open run log' }).click();

    const drawer = page.getByRole('dialog', { name: 'Run log' });
    await drawer.waitFor();
    // Docked at the right edge, full height, inside the window.
    const vp = page.viewportSize()!;
    // Measured once its slide-in has settled.
    await expect
      .poll(async () => {
        const b = await box(drawer);
        return Math.round(b.x + b.width);
      })
      .toBe(vp.width);
    const d = await box(drawer);
    expect(d.x).toBeGreaterThan(vp.width / 2);
    expect(d.height).toBeGreaterThan(vp.height * 0.9);
    await drawer.getByText('approval.requested').waitFor();
    await drawer.getByText('writing ZDEMO_CLS…').waitFor();
    await expectNoAxeViolations(page, '.run-log');

    await drawer.getByRole('button', { name: 'Approve' }).click();
    await drawer.getByText(/this run has ended/).waitFor();
    expect(await drawer.getByRole('button', { name: 'Approve' }).count()).toBe(0);
    await page.keyboard.press('Escape');
    await drawer.waitFor({ state: 'detached' });
    await page.close();
  });
});

describe('debug console and developer tools', () => {
  it('with debug, the console opens at start and shows forwarded front-end lines', async () => {
    const page = await open('&debug=1');
    const consoleRegion = page.getByRole('region', { name: 'Debug console' });
    await consoleRegion.waitFor();
    const lines = consoleRegion.getByRole('log', { name: 'Log lines' });
    await lines.getByText('front-end debug capture on').waitFor();
    await page.evaluate(() => console.warn('e2e: stock check slow'));
    await lines.getByText('e2e: stock check slow').waitFor();
    // Docked below the view: the whole console is on screen and the view still shows above it.
    const vp = page.viewportSize()!;
    const c = await box(consoleRegion);
    expect(Math.round(c.y + c.height)).toBe(vp.height);
    const main = await box(page.locator('#main-view'));
    expect(main.y + main.height).toBeLessThanOrEqual(c.y + 1);
    await expectNoAxeViolations(page, '.debug-console');

    // The top bar's button toggles it.
    await page
      .getByRole('button', { name: /debug console/i })
      .first()
      .click();
    await consoleRegion.waitFor({ state: 'detached' });
    await page.close();
  });

  it('a bug report downloads as a JSON bundle', async () => {
    const page = await open('&debug=1');
    const consoleRegion = page.getByRole('region', { name: 'Debug console' });
    await consoleRegion.getByRole('button', { name: 'Bug report' }).click();
    const dialog = page.getByRole('dialog', { name: 'Export a bug report' });
    await dialog.getByRole('textbox', { name: 'What went wrong?' }).fill('Sync hangs');
    const [download] = await Promise.all([
      page.waitForEvent('download'),
      dialog.getByRole('button', { name: 'Download report' }).click(),
    ]);
    expect(download.suggestedFilename()).toBe('tovi-bug-demo-1.json');
    const bundle = JSON.parse(readFileSync((await download.path())!, 'utf8'));
    expect(bundle.reportId).toBe('bug-demo-1');
    expect(bundle.summary.summary).toBe('Sync hangs');
    await dialog.getByRole('status').waitFor();
    await page.close();
  });

  it('the developer cockpit sends a raw call and shows both sides as JSON', async () => {
    const page = await open('&debug=1');
    await page
      .getByRole('navigation', { name: 'Main' })
      .getByRole('button', { name: 'Developer' })
      .click();
    await page.getByLabel('Tool', { exact: true }).fill('get-class');
    await page
      .getByRole('textbox', { name: 'Arguments (JSON object)' })
      .fill('{"name":"ZCL_DEMO_CLASS"}');
    await page.getByRole('button', { name: 'Call', exact: true }).click();
    const answer = page.getByLabel('Answer', { exact: true });
    await expect.poll(() => answer.innerText()).toContain('ZCL_DEMO_CLASS definition');
    expect(JSON.parse(await page.getByLabel('Request', { exact: true }).innerText())).toMatchObject(
      {
        tool: 'get-class',
        arguments: { name: 'ZCL_DEMO_CLASS' },
      },
    );
    await expectNoAxeViolations(page, '.dev');
    await page.close();
  });
});

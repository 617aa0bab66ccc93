import AxeBuilder from '@axe-core/playwright';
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

async function openView(name: string, query = ''): Promise<Page> {
  const page = await s.context.newPage();
  await page.goto(`${s.baseUrl}/?demo=1${query}`);
  await page
    .getByRole('navigation', { name: 'Main' })
    .getByRole('button', { name, exact: true })
    .click();
  return page;
}

async function expectNoAxeViolations(page: Page, selector: string) {
  const results = await new AxeBuilder({ page })
    .include(selector)
    // Report pages inside the preview frame are model output, not the application's page.
    .exclude('iframe')
    .analyze();
  expect(
    results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(', ')}`),
  ).toEqual([]);
}

/** The element's box lies wholly inside the window. */
async function expectInWindow(page: Page, l: Locator) {
  const b = await l.boundingBox();
  const vp = page.viewportSize()!;
  expect(b).not.toBeNull();
  expect(b!.width).toBeGreaterThan(0);
  expect(b!.x).toBeGreaterThanOrEqual(0);
  expect(b!.y).toBeGreaterThanOrEqual(0);
  expect(b!.x + b!.width).toBeLessThanOrEqual(vp.width + 1);
  expect(b!.y + b!.height).toBeLessThanOrEqual(vp.height + 1);
}

describe('dashboards', () => {
  it('a report saved from the chat appears under Dashboards and reopens', async () => {
    const page = await s.context.newPage();
    await page.goto(`${s.baseUrl}/?demo=1`);
    await page.locator('nav button[title="Fit-Gap — DEV vs QA"]').click();
    const pane = page.getByRole('complementary', { name: 'HTML preview' });
    await pane.getByRole('button', { name: /Save/ }).click();
    const dialog = page.getByRole('dialog', { name: 'Save as dashboard' });
    await dialog.getByRole('textbox', { name: 'Name' }).fill('Fit-gap board');
    await dialog.getByRole('button', { name: 'Save', exact: true }).click();
    await expect.poll(() => page.locator('.app').getAttribute('data-view')).toBe('dashboards');

    const list = page.getByRole('list', { name: 'Saved dashboards' });
    const row = list.getByRole('button', { name: /^Fit-gap board/ });
    await row.click();
    const preview = page.getByRole('region', { name: 'Fit-gap board' });
    await preview.waitFor();
    await expectInWindow(page, preview);
    // Beside the list, not under it.
    const [rb, pb] = [await list.boundingBox(), await preview.boundingBox()];
    expect(pb!.x).toBeGreaterThan(rb!.x + rb!.width - 1);
    await expect
      .poll(() => preview.locator('iframe').evaluate((f: HTMLIFrameElement) => f.srcdoc.length))
      .toBeGreaterThan(100);
    await expectNoAxeViolations(page, '.kv--dashboards');
    await preview.getByRole('button', { name: 'Close preview' }).click();
    await preview.waitFor({ state: 'detached' });
    await page.close();
  });
});

describe('projects', () => {
  it("a project's brief starts and advances a phase", async () => {
    const page = await openView('Projects');
    await page.getByRole('button', { name: 'Start Brief' }).click();
    const phases = page.getByRole('list', { name: 'Brief phases' });
    await expect
      .poll(() => phases.locator('[aria-current="step"]').innerText())
      .toContain('Discovery');
    await page.getByRole('button', { name: 'Advance phase' }).click();
    await page.getByText('Brief moved to the phase requirements.').waitFor();
    await expect
      .poll(() => phases.locator('[aria-current="step"]').innerText())
      .toContain('Requirements');
    await page.getByRole('button', { name: /^Clean Core RFC/ }).click();
    await page.getByRole('heading', { name: 'Clean Core RFC', level: 3 }).waitFor();
    await expectNoAxeViolations(page, '.kv--projects');
    await page.close();
  });
});

describe('my mind', () => {
  it('draws the showcase memory graph and focuses nodes with the mouse and the keyboard', async () => {
    const page = await openView('Mind');
    await page.getByRole('tab', { name: 'Graph' }).click();
    const canvas = page.getByRole('application', { name: 'Memory graph: 30 nodes, 49 links' });
    await canvas.waitFor();
    await expectInWindow(page, canvas);
    // Something is drawn: the canvas holds more than its background colour.
    await expect
      .poll(() =>
        canvas.evaluate((c: HTMLCanvasElement) => {
          const d = c.getContext('2d')!.getImageData(0, 0, c.width, c.height).data;
          const first = d.slice(0, 4).join();
          let other = 0;
          for (let i = 0; i < d.length; i += 4 * 97)
            if (d.slice(i, i + 4).join() !== first) other++;
          return other;
        }),
      )
      .toBeGreaterThan(50);

    // The list beside the graph centres its node; a click there focuses it.
    const list = page.getByRole('list', { name: 'Nodes by heat' });
    expect(await list.getByRole('button').count()).toBe(30);
    await list.getByRole('button', { name: /^VBAK/ }).click();
    await expect.poll(() => canvas.getAttribute('data-focus')).toBe('TABL:VBAK');
    await canvas.focus();
    await page.keyboard.press('Escape');
    await expect.poll(() => canvas.getAttribute('data-focus')).toBe('');
    const box = (await canvas.boundingBox())!;
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await expect.poll(() => canvas.getAttribute('data-focus')).toBe('TABL:VBAK');
    await page.getByText(/Linked to \d+: .*CLAS|Linked to \d+:/).waitFor();

    // Keyboard: arrows walk the nodes, hottest first.
    await page.keyboard.press('Home');
    await expect.poll(() => canvas.getAttribute('data-focus')).toBe('CLAS:ZCL_SD_PRICING');
    await page.keyboard.press('ArrowRight');
    await expect.poll(() => canvas.getAttribute('data-focus')).toBe('concept:order-to-cash');
    expect(
      await list.getByRole('button', { name: /^Order-to-Cash/ }).getAttribute('aria-pressed'),
    ).toBe('true');
    await expectNoAxeViolations(page, '.kv--mind');
    await page.close();
  });

  it('the knowledge base syncs two systems and answers a where-used query', async () => {
    const page = await openView('Mind');
    await page.getByRole('tab', { name: 'Knowledge base' }).click();
    const trigger = page.getByRole('button', { name: /^Attach SAP systems/ });
    await trigger.click();
    const picker = page.getByRole('dialog', { name: 'Attach SAP systems' });
    await picker.getByRole('checkbox', { name: /QA/ }).check();
    await picker.getByRole('button', { name: 'Done' }).click();
    await expect.poll(() => trigger.innerText()).toContain('2 systems');
    await page.getByRole('button', { name: 'Sync', exact: true }).click();
    await page.getByText('Synced default on DEV (100), QA (200).').waitFor();
    await expect.poll(() => page.getByTestId('kb-state').innerText()).toContain('7 objects');

    await page.getByRole('combobox', { name: 'Question' }).selectOption('whereUsed');
    await page.getByRole('textbox', { name: 'Object' }).fill('ZCL_SD_PRICING');
    await page.getByRole('button', { name: 'Ask' }).click();
    const table = page.getByRole('table', { name: 'Query results' });
    await table.waitFor();
    const names = await table.locator('tbody tr td:first-child').allInnerTexts();
    expect(names).toEqual(['ZCL_SD_ORDER', 'ZCL_MM_PURCHASE', 'ZCL_FI_RECON']);
    await expectNoAxeViolations(page, '.kv--mind');
    await page.close();
  });

  it('a document is uploaded and found by search', async () => {
    const page = await openView('Mind');
    await page.getByRole('tab', { name: 'Documents' }).click();
    const docs = page.getByRole('list', { name: 'Documents' });
    await docs.getByText('glossary.md').waitFor();
    await page.locator('.doclib input[type="file"]').setInputFiles({
      name: 'pricing-notes.md',
      mimeType: 'text/markdown',
      buffer: Buffer.from('# Pricing\nZSD_PRICING_HDR is written twice.'),
    });
    await page.getByText('Uploaded 1 document.').waitFor();
    await docs.getByText('pricing-notes.md').waitFor();
    await page.getByRole('searchbox', { name: 'Search documents' }).fill('pricing');
    await page.getByRole('button', { name: 'Search', exact: true }).click();
    const hits = page.getByRole('list', { name: 'Search results' });
    await expect.poll(() => hits.innerText()).toContain('…pricing…');
    await expectNoAxeViolations(page, '.kv--mind');
    await page.close();
  });

  it('memories open and are readable', async () => {
    const page = await openView('Mind');
    await page.getByRole('button', { name: /^Why is ZSD_PRICING_HDR double-posting/ }).click();
    await page.getByText(/route through ZSD_ORDER_FACADE only/).waitFor();
    await expectInWindow(page, page.getByRole('list', { name: 'Events' }));
    await expectNoAxeViolations(page, '.kv--mind');
    await page.close();
  });
});

import AxeBuilder from '@axe-core/playwright';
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

const VIEWPORT = { width: 1280, height: 800 };

async function openSettings(section: string): Promise<Page> {
  const page = await s.context.newPage();
  await page.goto(`${s.baseUrl}/?demo=1`);
  await mainNav(page, 'Settings');
  await page.getByRole('heading', { name: 'Settings', level: 2 }).waitFor();
  await page
    .getByRole('navigation', { name: 'Settings sections' })
    .getByRole('button', { name: new RegExp(`^${section}`) })
    .click();
  return page;
}

const mainNav = (page: Page, name: string) =>
  page.getByRole('navigation', { name: 'Main' }).getByRole('button', { name, exact: true }).click();

/** Scrolled into view, wholly inside the window and with readable text. */
async function expectOnScreen(el: Locator) {
  await el.scrollIntoViewIfNeeded();
  const box = await el.boundingBox();
  expect(box).not.toBeNull();
  expect(box!.x).toBeGreaterThanOrEqual(0);
  expect(box!.y).toBeGreaterThanOrEqual(0);
  expect(box!.x + box!.width).toBeLessThanOrEqual(VIEWPORT.width + 0.5);
  expect(box!.y + box!.height).toBeLessThanOrEqual(VIEWPORT.height + 0.5);
  const size = await el.evaluate((n) => parseFloat(getComputedStyle(n).fontSize));
  expect(size).toBeGreaterThanOrEqual(11);
}

async function expectNoAxeViolations(page: Page, selector: string) {
  const axe = await new AxeBuilder({ page }).include(selector).analyze();
  expect(axe.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(', ')}`)).toEqual(
    [],
  );
}

const saveBar = (page: Page) => page.locator('.settings__savebar');

describe('connector settings in the demo', () => {
  it('adds an MCP stdio connector with arguments and environment, saves it and finds it saved', async () => {
    const page = await openSettings('Connectors');
    const panel = page.locator('[data-section="connectors"]');
    await panel
      .getByRole('combobox', { name: 'Type', exact: true })
      .first()
      .selectOption({ label: 'MCP — stdio' });
    await page.getByRole('button', { name: '+ Add connector' }).click();
    const card = panel.getByRole('group', { name: 'MCP — stdio' });
    await expectOnScreen(card.getByLabel('Command'));
    await card.getByLabel('Name').fill('Local tools');
    const named = panel.getByRole('group', { name: 'Local tools' });
    await named.getByLabel('Command').fill('npx');
    await named.getByLabel('Args (one per line)').fill('-y\n\n  local-tools-server  \n--port=9000');
    await named.getByLabel('Env (KEY=VALUE per line)').fill('API_URL=https://x.example?a=b\nskip me\nLOG=debug');
    await named.getByLabel(/^Token \/ API key/).fill('s3cret-value-123');
    await expectNoAxeViolations(page, '[data-section="connectors"]');
    await page.getByRole('button', { name: 'Save changes' }).click();
    await saveBar(page).getByText('All changes saved').waitFor();

    // Leave the settings and come back: the page loads the bridge's document again.
    await mainNav(page, 'Connectors');
    await mainNav(page, 'Settings');
    await page
      .getByRole('navigation', { name: 'Settings sections' })
      .getByRole('button', { name: /^Connectors/ })
      .click();
    const saved = page.locator('[data-section="connectors"]').getByRole('group', { name: 'Local tools' });
    await expectOnScreen(saved.getByLabel('Args (one per line)'));
    await expect(saved.getByLabel('Args (one per line)').inputValue()).resolves.toBe(
      '-y\nlocal-tools-server\n--port=9000',
    );
    await expect(saved.getByLabel('Env (KEY=VALUE per line)').inputValue()).resolves.toBe(
      'API_URL=https://x.example?a=b\nLOG=debug',
    );
    const token = saved.getByLabel(/^Token \/ API key/);
    await expect(token.inputValue()).resolves.not.toContain('s3cret');
    await saved.getByText('(saved — re-type to replace)').waitFor();
    await saveBar(page).getByText('No pending changes').waitFor();
    await page.close();
  });

  it('signs a drive connector in through a separate window and chooses a folder', async () => {
    // The sign-in page is the provider's; answer it here so the test needs no network.
    await s.context.route('https://accounts.google.com/**', (r) =>
      r.fulfill({ contentType: 'text/html', body: '<title>Sign in</title>' }),
    );
    const page = await openSettings('Connectors');
    const drive = page.locator('[data-section="connectors"]').getByRole('group', { name: 'Shared Specs' });
    const connect = drive.getByRole('button', { name: 'Connect (sign in)' });
    await expectOnScreen(connect);
    const [popup] = await Promise.all([
      s.context.waitForEvent('page'),
      connect.click(),
    ]);
    expect(popup.url()).toMatch(/^https:\/\/accounts\.google\.com\/o\/oauth2\/v2\/auth\?client_id=demo/);
    // No handle back to the settings page.
    await expect(popup.evaluate(() => window.opener)).resolves.toBeNull();
    await popup.close();

    const pick = drive.getByRole('button', { name: 'Pick folder' });
    await pick.click();
    const folder = drive.getByRole('combobox', { name: 'Folder' });
    await folder.selectOption({ label: 'Finance' });
    // The folder choice sits below its buttons, in the same card.
    const [p, f] = [await pick.boundingBox(), await folder.boundingBox()];
    expect(f!.y).toBeGreaterThan(p!.y + p!.height - 1);
    await expectOnScreen(folder);
    await page.getByRole('button', { name: 'Save changes' }).click();
    await saveBar(page).getByText('All changes saved').waitFor();
    await expect(folder.inputValue()).resolves.toBe('FOLDER-B');
    await page.close();
  });
});

describe('local models in the demo', () => {
  it('registers a model, downloads it with visible progress, cancels another and removes one', async () => {
    const page = await openSettings('Models');
    const panel = page.locator('[data-section="models"]');
    await panel.getByRole('heading', { name: 'Models' }).waitFor();
    await panel.getByLabel('Display name').fill('Qwen OCR');
    await panel.getByLabel('Hugging Face URL or model name').fill('https://huggingface.co/org/qwen-ocr/');
    await panel.getByText('hf.co/org/qwen-ocr', { exact: true }).waitFor();
    await panel.getByRole('button', { name: 'Add model' }).click();
    await panel.getByText('Added Qwen OCR. Save to keep.').waitFor();

    const row = panel.locator('tr[data-model="hf.co/org/qwen-ocr"]');
    await row.getByRole('button', { name: 'Download' }).click();
    const bar = row.getByRole('progressbar', { name: 'downloading Qwen OCR' });
    await row.getByText(/^(25|75|100)%$/).waitFor();
    await expectOnScreen(bar);
    // One pull at a time: every other download waits.
    await expect(
      panel.locator('tr[data-model="mistral:7b"]').getByRole('button', { name: 'Download' }).isDisabled(),
    ).resolves.toBe(true);
    await row.getByText('Installed', { exact: true }).waitFor();
    await panel.getByText('hf.co/org/qwen-ocr downloaded.').waitFor();

    const mistral = panel.locator('tr[data-model="mistral:7b"]');
    await mistral.getByRole('button', { name: 'Download' }).click();
    await mistral.getByRole('button', { name: 'Cancel' }).click();
    await panel.getByText('mistral:7b download cancelled.').waitFor();
    await mistral.getByText('Not installed').waitFor();

    await expectNoAxeViolations(page, '[data-section="models"]');

    await row.getByRole('button', { name: 'Delete' }).click();
    const confirm = row.getByRole('button', { name: 'Confirm delete' });
    await expectOnScreen(confirm);
    await confirm.click();
    await panel.getByText('hf.co/org/qwen-ocr removed.').waitFor();
    await expect(row.count()).resolves.toBe(0);
    await page.close();
  });
});

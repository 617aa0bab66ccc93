import AxeBuilder from '@axe-core/playwright';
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

async function fresh(query = '?demo=1'): Promise<Page> {
  const page = await s.context.newPage();
  await page.goto(`${s.baseUrl}/${query}`);
  await page
    .getByRole('navigation', { name: 'Main' })
    .getByRole('button', { name: 'Settings' })
    .click();
  await page.getByRole('heading', { name: 'Settings', level: 2 }).waitFor();
  return page;
}

const section = (page: Page, name: string) =>
  page
    .getByRole('navigation', { name: 'Settings sections' })
    .getByRole('button', { name: new RegExp(`^${name}`) });
const saveBar = (page: Page) => page.locator('.settings__savebar');
const connectButton = (page: Page) =>
  page.getByRole('button', { name: /^(Connect|Connecting…|Connected)$/ });

async function connectedOrError(page: Page): Promise<string> {
  const ok = connectButton(page).filter({ hasText: 'Connected' });
  const err = page.locator('.settings__connect-error');
  await ok.or(err).first().waitFor();
  return (await err.count()) ? `error: ${await err.innerText()}` : 'Connected';
}

describe('settings in the demo', () => {
  it('adds a provider from a preset, discovers its models, saves and discards', async () => {
    const page = await fresh();
    const panel = page.locator('[data-section="providers"]');
    await page.getByRole('button', { name: '+ Add provider' }).click();
    await panel.getByLabel('Provider type').selectOption('anthropic');
    await expect(panel.getByLabel('Name').inputValue()).resolves.toBe('Anthropic');
    await page.getByRole('button', { name: 'Discover models' }).click();
    await page.getByText('Connected — found 2 models.').waitFor();
    await expect(panel.getByRole('combobox', { name: 'Model' }).inputValue()).resolves.toBe(
      'demo-model-a',
    );
    await expect(saveBar(page).innerText()).resolves.toContain('Unsaved changes');
    await page.getByRole('button', { name: 'Save changes' }).click();
    await saveBar(page).getByText('All changes saved').waitFor();

    await panel.getByLabel('Name').fill('Renamed');
    await saveBar(page).getByText('Unsaved changes').waitFor();
    await page.getByRole('button', { name: 'Discard' }).click();
    await saveBar(page).getByText('No pending changes').waitFor();
    await expect(panel.getByLabel('Name').inputValue()).resolves.toBe('Anthropic');
    const options = await panel.getByLabel('Active provider').locator('option').allInnerTexts();
    expect(options).toContain('Anthropic');

    const axe = await new AxeBuilder({ page }).include('.settings').analyze();
    expect(axe.violations.filter((v) => v.impact === 'critical' || v.impact === 'serious')).toEqual(
      [],
    );
    await page.close();
  });

  it('applies a chosen theme only once it is saved', async () => {
    const page = await fresh();
    await section(page, 'Appearance').click();
    const root = page.locator('html');
    const before = await root.getAttribute('data-theme');
    await page.getByLabel('Theme').selectOption('carbon');
    await expect(root.getAttribute('data-theme')).resolves.toBe(before);
    await page.getByRole('button', { name: 'Save changes' }).click();
    await page.waitForFunction(() => document.documentElement.dataset.theme === 'carbon');
    await page.close();
  });

  it('keeps masked secrets across a save round trip', async () => {
    const page = await fresh();
    await page.getByLabel('Active provider').selectOption('prov-openai');
    const key = page.getByLabel(/^API key/);
    const masked = await key.inputValue();
    expect(masked).toContain('•');
    await page
      .locator('[data-section="providers"]')
      .getByText('API key (saved — re-type to replace)')
      .waitFor();
    await page.getByRole('button', { name: 'Save changes' }).click();
    await saveBar(page).getByText('All changes saved').waitFor();
    // Leave the settings and come back: the page loads the bridge's document again.
    await page
      .getByRole('navigation', { name: 'Main' })
      .getByRole('button', { name: 'Skills' })
      .click();
    await page
      .getByRole('navigation', { name: 'Main' })
      .getByRole('button', { name: 'Settings' })
      .click();
    await page.getByRole('heading', { name: 'Settings', level: 2 }).waitFor();
    await expect(page.getByLabel('Active provider').inputValue()).resolves.toBe('prov-openai');
    await expect(page.getByLabel(/^API key/).inputValue()).resolves.toBe(masked);
    await page.getByRole('button', { name: 'Discover models' }).click();
    await page.getByText(/Connected — found \d+ models?\./).waitFor();
    await page.close();
  });

  it('imports the discovered landscape and connects with password and with Windows SSO', async () => {
    const page = await fresh('?demo=1&sap=empty');
    await section(page, 'SAP Connections').click();
    await page.getByRole('button', { name: 'select DEV for connection' }).waitFor();
    await saveBar(page).getByText('No pending changes').waitFor();

    await page.getByRole('button', { name: 'select DEV for connection' }).click();
    await expect(page.getByLabel('System URL').inputValue()).resolves.toMatch(
      /^https:\/\/.+:44300$/,
    );
    await page.getByLabel('Username').fill('TESTUSER');
    await page.getByLabel(/^Password/).fill('demo-password');
    await connectButton(page).click();
    await expect(connectedOrError(page)).resolves.toBe('Connected');

    await page.getByRole('button', { name: 'select QA for connection' }).click();
    await expect(
      page.locator('[data-section="sap"]').getByLabel('Authentication').inputValue(),
    ).resolves.toBe('spnego');
    await page.getByLabel('Username').fill('TESTUSER');
    await connectButton(page).click();
    await expect(connectedOrError(page)).resolves.toBe('Connected');
    await page.close();
  });

  it('connects with a certificate from the Windows store and from a smart card', async () => {
    const page = await fresh();
    await section(page, 'SAP Connections').click();
    await page.getByRole('button', { name: 'select PRD for connection' }).click();
    await expect(page.getByLabel('Certificate source').inputValue()).resolves.toBe('winstore');
    await connectButton(page).click();
    await expect(connectedOrError(page)).resolves.toBe('Connected');

    await page.getByRole('button', { name: 'select DR for connection' }).click();
    await page.getByLabel('Smart-card PIN').fill('4711');
    await connectButton(page).click();
    await expect(connectedOrError(page)).resolves.toContain('"TOVI HSM TOKEN" is not visible');
    await page.getByText('Advanced connection settings').click();
    await page.getByRole('button', { name: 'ZDEMO Token (SERIAL-EXAMPLE)' }).click();
    await connectButton(page).click();
    await expect(connectedOrError(page)).resolves.toBe('Connected');
    await expect(page.getByLabel('Smart-card PIN').inputValue()).resolves.toBe('');
    await page.close();
  });

  it('every section passes the accessibility check', async () => {
    const page = await fresh('?demo=1&update=1');
    const found: string[] = [];
    for (const name of [
      'AI Providers',
      'SAP Connections',
      'Connectors',
      'Models',
      'Chat',
      'Appearance',
      'Web Search',
      'Updates',
      'Developer',
    ]) {
      await section(page, name).click();
      if (name === 'SAP Connections') {
        await page.getByRole('button', { name: 'select DR for connection' }).click();
        await page.getByText('Advanced connection settings').click();
      }
      const axe = await new AxeBuilder({ page }).include('.settings').analyze();
      for (const v of axe.violations) {
        if (v.impact === 'critical' || v.impact === 'serious') found.push(`${name}: ${v.id}`);
      }
    }
    expect(found).toEqual([]);
    await page.close();
  });

  it('shows the Updates section only in the demo update mode', async () => {
    const plain = await fresh();
    await expect(section(plain, 'Updates').count()).resolves.toBe(0);
    await plain.close();

    const page = await fresh('?demo=1&update=1');
    await section(page, 'Updates').click();
    await page.getByRole('heading', { name: 'Updates' }).waitFor();
    await page.getByRole('button', { name: 'Check for updates' }).click();
    await page.locator('.updates-card').getByText('Version 0.0.0-demo is available.').waitFor();
    await page.close();
  });
});

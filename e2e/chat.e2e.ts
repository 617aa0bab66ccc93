import AxeBuilder from '@axe-core/playwright';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { animationsSettled, openSession, type Session } from './browser';

let s: Session;
beforeAll(async () => {
  s = await openSession();
});
afterAll(async () => {
  await s?.close();
});

async function openDemo(query = ''): Promise<Page> {
  const page = await s.context.newPage();
  await page.goto(`${s.baseUrl}/?demo=1${query}`);
  await page.getByRole('textbox', { name: 'Message the assistant' }).waitFor();
  return page;
}

const composer = (page: Page) => page.getByRole('textbox', { name: 'Message the assistant' });
const transcript = (page: Page) => page.getByRole('list', { name: 'Chat transcript' });

/** A chat of the workspace panel, by its title. */
async function openChat(page: Page, title: string) {
  const chat = page.locator(`nav button[title="${title}"]`);
  // Date groups other than the newest start collapsed.
  for (const group of await page.locator('nav [aria-expanded="false"]').all()) {
    if ((await chat.count()) > 0) break;
    await group.click();
  }
  await chat.click();
}

async function send(page: Page, text: string) {
  await composer(page).fill(text);
  await composer(page).press('Enter');
}

async function expectNoAxeViolations(page: Page, where = '', skipRules: string[] = []) {
  const results = await new AxeBuilder({ page })
    .include('.chat-view')
    .disableRules(skipRules)
    .analyze();
  expect(
    results.violations.map((v) => `${where}${v.id}: ${v.nodes.map((n) => n.target).join(', ')}`),
  ).toEqual([]);
}

const THEME_IDS = ['horizon', 'paper-ink', 'telemetry', 'canvas', 'arctic', 'porcelain', 'carbon'];

async function setTheme(page: Page, id: string) {
  await page.evaluate((t) => document.documentElement.setAttribute('data-theme', t), id);
  await animationsSettled(page);
}

async function waitForAnswer(page: Page, count = 1) {
  await expect
    .poll(() => transcript(page).getByText('T001 has 2 company codes.').count(), {
      timeout: 15_000,
    })
    .toBe(count);
}

describe('a conversation in the demo', () => {
  it('sends a message with a mention and a file and streams the answer with its tool card', async () => {
    const page = await openDemo();
    const input = composer(page);
    await input.click();
    await input.pressSequentially('@fit');
    const popup = page.getByRole('dialog', { name: 'Mention a skill, agent, or connector' });
    await popup.waitFor();
    await expect(popup.getByRole('option').first().textContent()).resolves.toContain('Fit-Gap');
    await input.press('Enter');
    await expect.poll(() => popup.count()).toBe(0);
    // The typed mention is gone; the agent is attached as a chip instead.
    await expect(input.inputValue()).resolves.toBe('');
    await page.getByRole('button', { name: /^Remove agent Fit-Gap/ }).waitFor();

    await page.locator('input[type=file][aria-label="Attach files"]').setInputFiles({
      name: 'notes.txt',
      mimeType: 'text/plain',
      buffer: Buffer.from('company codes 1000 and 1100'),
    });
    await page.getByRole('button', { name: 'remove attachment' }).waitFor();

    await send(page, 'How many company codes are in T001?');
    const card = transcript(page).locator('.tool-card', { hasText: 'Reading table' });
    await card.waitFor();
    await expect(card.textContent()).resolves.toContain('T001');
    await expect
      .poll(() => card.locator('.tool-card__status').textContent(), { timeout: 10_000 })
      .toBe('done');
    await waitForAnswer(page);
    // What was sent left the composer; the attachment record stays with the user turn.
    await expect(page.getByRole('button', { name: 'remove attachment' }).count()).resolves.toBe(0);
    await expect(
      transcript(page).getByText('How many company codes are in T001?').count(),
    ).resolves.toBe(1);

    await expectNoAxeViolations(page);
    // The composer's menus, opened.
    await page.getByRole('button', { name: 'Add to chat' }).click();
    await page.getByRole('dialog', { name: 'Add to chat' }).waitFor();
    await expectNoAxeViolations(page);
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: 'Model' }).click();
    await page.getByRole('listbox', { name: 'Chat model' }).waitFor();
    await expectNoAxeViolations(page);
    await page.close();
  });

  it('grows the text area with its lines up to its limit, shrinks it back, and clears it on send', async () => {
    const page = await openDemo();
    const input = composer(page);
    const box = () =>
      input.evaluate((el: HTMLTextAreaElement) => {
        const r = el.getBoundingClientRect();
        return {
          height: r.height,
          bottom: r.bottom,
          scrolls: el.scrollHeight > el.clientHeight,
          placeholder: el.getAttribute('placeholder'),
        };
      });
    const empty = await box();
    expect(empty.placeholder).toBe('Ask anything about this SAP system…');
    await input.click();
    await input.pressSequentially('first line');
    for (let i = 0; i < 2; i++) {
      await input.press('Shift+Enter');
      await input.pressSequentially(`line ${i}`);
    }
    const three = await box();
    expect(three.height).toBeGreaterThan(empty.height * 2);
    expect(three.scrolls).toBe(false);
    expect(three.placeholder).toBeNull();
    for (let i = 0; i < 12; i++) await input.press('Shift+Enter');
    const full = await box();
    expect(full.height).toBe(160);
    expect(full.scrolls).toBe(true);
    expect(full.bottom).toBeLessThanOrEqual(page.viewportSize()!.height);
    await input.press('Control+A');
    await input.press('Delete');
    await expect.poll(box).toEqual(empty);
    await send(page, 'Count the company codes');
    await waitForAnswer(page);
    await expect(input.inputValue()).resolves.toBe('');
    await expect.poll(async () => (await box()).height).toBe(empty.height);
    await page.close();
  });

  it('stops a reply and regenerates it', async () => {
    const page = await openDemo();
    await send(page, 'Count the company codes');
    const stop = page.getByRole('button', { name: 'Stop' });
    await stop.waitFor();
    await stop.click();
    await transcript(page).getByText('stopped').waitFor();
    await expect(transcript(page).getByText('T001 has 2 company codes.').count()).resolves.toBe(0);

    await page.getByRole('button', { name: 'regenerate reply' }).click();
    await waitForAnswer(page);
    await expect(transcript(page).getByText('stopped').count()).resolves.toBe(0);
    await page.close();
  });

  it('proposes a plan in plan mode and runs it once approved', async () => {
    const page = await openDemo();
    await page.getByRole('button', { name: 'Run options', exact: false }).click();
    await page.getByRole('checkbox', { name: /Plan mode/ }).check();
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: 'Plan mode is on — click to exit' }).waitFor();

    await send(page, 'Add a validation method to ZCL_DEMO_PLAN');
    const plan = page.getByRole('group', { name: 'Proposed plan — awaiting approval' });
    await plan.waitFor({ timeout: 15_000 });
    await expect(page.getByRole('button', { name: 'Send' }).getAttribute('title')).resolves.toBe(
      'Approve or cancel the proposed plan to continue',
    );
    await plan.getByRole('button', { name: /Approve/ }).click();
    await waitForAnswer(page);
    await expect(transcript(page).getByText('Proceed with these steps.').count()).resolves.toBe(1);
    // Plan mode is off after the approval.
    await expect(
      page.getByRole('button', { name: 'Plan mode is on — click to exit' }).count(),
    ).resolves.toBe(0);
    await page.close();
  });

  it('accepts and dismisses an invitation', async () => {
    const page = await openDemo('&invite=1');
    await send(page, 'Are there stuck background jobs?');
    let invite = page.getByRole('group', { name: /^Proposed skill System Health Check/ });
    await invite.waitFor({ timeout: 15_000 });
    await invite.getByRole('button', { name: 'Accept' }).click();
    await waitForAnswer(page);
    await page.getByRole('button', { name: 'Remove skill System Health Check' }).click();

    await send(page, 'And on QA?');
    invite = page.getByRole('group', { name: /^Proposed skill System Health Check/ });
    await invite.waitFor({ timeout: 15_000 });
    await invite.getByRole('button', { name: 'Dismiss' }).click();
    await waitForAnswer(page, 2);
    await expect(invite.count()).resolves.toBe(0);
    await expect(
      page.getByRole('button', { name: 'Remove skill System Health Check' }).count(),
    ).resolves.toBe(0);
    await page.close();
  });

  it('keeps a reply streaming into its own chat while another chat is open', async () => {
    const page = await openDemo();
    await send(page, 'Count the company codes');
    await page.getByRole('button', { name: 'Stop' }).waitFor();
    await openChat(page, 'Fit-Gap — DEV vs QA');
    await transcript(page).getByText('Run a fit-gap analysis between DEV and QA').waitFor();
    await expect(transcript(page).getByText('Count the company codes').count()).resolves.toBe(0);
    await page.waitForTimeout(2500);
    await openChat(page, 'Count the company codes');
    await waitForAnswer(page);
    await page.close();
  });
});

describe('side panes', () => {
  it('opens the report preview and saves it as a dashboard', async () => {
    const page = await openDemo();
    await openChat(page, 'Fit-Gap — DEV vs QA');
    const pane = page.getByRole('complementary', { name: 'HTML preview' });
    await pane.waitFor();
    await pane.getByRole('button', { name: /Save/ }).click();
    const dialog = page.getByRole('dialog', { name: 'Save as dashboard' });
    await dialog.waitFor();
    await expect(dialog.getByRole('textbox', { name: 'Name' }).inputValue()).resolves.toBe(
      'Fit-Gap — DEV vs QA',
    );
    await dialog.getByRole('button', { name: 'Save', exact: true }).click();
    await page.getByText('Saved “Fit-Gap — DEV vs QA” to Dashboards').waitFor();
    await expect.poll(() => page.locator('.app').getAttribute('data-view')).toBe('dashboards');

    await page
      .locator('nav[aria-label="Main"] .sidenav__item')
      .filter({ hasText: /^\s*Chat\s*$/ })
      .click();
    await pane.waitFor();
    await pane.getByRole('button', { name: 'Close preview' }).click();
    // The focus follows to the control that re-opens it, then into the re-opened pane.
    const focused = () =>
      page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? '');
    await expect.poll(focused).toBe('Re-open HTML preview');
    await page.getByRole('button', { name: 'Re-open HTML preview' }).click();
    await pane.waitFor();
    await expect.poll(focused).toBe('HTML preview');
    await page.close();
  });

  it('links a project in Build mode and sends build requests', async () => {
    const page = await openDemo();
    await page.getByRole('group', { name: 'Mode' }).getByRole('button', { name: 'Build' }).click();
    const pane = page.getByRole('complementary', { name: 'specification' });
    await pane.waitFor();
    await pane.getByRole('textbox', { name: 'New project name' }).fill('Pricing check');
    await pane.getByRole('button', { name: 'Create project' }).click();
    await pane.getByRole('button', { name: 'Back to project list' }).waitFor();
    await pane.getByRole('button', { name: 'Start Brief' }).waitFor();

    await send(page, 'Draft the project overview');
    await transcript(page)
      .getByText("Here's a starter spec for this project.")
      .waitFor({ timeout: 15_000 });
    await pane.getByText('The assistant proposed a spec update.').waitFor();
    await pane.getByRole('button', { name: 'Apply to spec' }).click();
    await pane.getByRole('status').filter({ hasText: 'Saved' }).waitFor();

    await expectNoAxeViolations(page);
    // Back to the list: its first project takes the focus from the removed button.
    await pane.getByRole('button', { name: 'Back to project list' }).click();
    const first = pane.getByRole('list', { name: 'Projects' }).getByRole('button').first();
    await first.waitFor();
    await expect.poll(() => first.evaluate((el) => el === document.activeElement)).toBe(true);
    await page.close();
  });
});

describe('contrast in every theme', () => {
  it('keeps the add menu readable on each of its tabs', async () => {
    const page = await openDemo();
    await page.getByRole('button', { name: 'Add to chat' }).click();
    const menu = page.getByRole('dialog', { name: 'Add to chat' });
    await menu.waitFor();
    // One attached row, so the marked row is checked as well.
    await menu.getByRole('option').first().click();
    await expect(menu.getByRole('option').first().getAttribute('aria-selected')).resolves.toBe(
      'true',
    );
    for (const theme of THEME_IDS) {
      await setTheme(page, theme);
      for (const tab of ['Skills', 'Agents', 'Connectors']) {
        await menu.getByRole('tab', { name: tab }).click();
        await expect(
          menu.getByRole('tab', { name: tab }).getAttribute('aria-selected'),
        ).resolves.toBe('true');
        await expectNoAxeViolations(page, `${theme} ${tab}: `);
      }
    }
    await page.close();
  });

  it('keeps a finished turn with its tool card and report card readable', async () => {
    const page = await openDemo();
    await openChat(page, 'Fit-Gap — DEV vs QA');
    await transcript(page).getByText('Built report: Fit-Gap — DEV vs QA').waitFor();
    for (const theme of THEME_IDS) {
      await setTheme(page, theme);
      // The report inside the preview frame is model output, not the application's page.
      const results = await new AxeBuilder({ page })
        .include('.chat-view')
        .exclude('.chat-view iframe')
        .analyze();
      expect(
        results.violations.map((v) => `${theme}: ${v.id}: ${v.nodes.map((n) => n.target)}`),
      ).toEqual([]);
    }
    await page.close();
  });

  it('keeps the mention list and its highlighted row readable', async () => {
    const page = await openDemo();
    await composer(page).click();
    await composer(page).pressSequentially('@');
    await page.getByRole('dialog', { name: 'Mention a skill, agent, or connector' }).waitFor();
    for (const theme of THEME_IDS) {
      await setTheme(page, theme);
      // The list scrolls its highlighted row into view from the text area, which keeps the
      // focus and points at the row (aria-activedescendant): the list takes no tab stop.
      await expectNoAxeViolations(page, `${theme}: `, ['scrollable-region-focusable']);
    }
    await page.close();
  });

  it('keeps the confirmation of a copied code block readable', async () => {
    await s.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: s.baseUrl });
    const page = await openDemo();
    await page.getByRole('group', { name: 'Mode' }).getByRole('button', { name: 'Build' }).click();
    const pane = page.getByRole('complementary', { name: 'specification' });
    await pane.getByRole('textbox', { name: 'New project name' }).fill('Contrast check');
    await pane.getByRole('button', { name: 'Create project' }).click();
    await pane.getByRole('button', { name: 'Back to project list' }).waitFor();
    await send(page, 'Draft the project overview');
    const copy = transcript(page).getByRole('button', { name: 'copy code' });
    await copy.waitFor({ timeout: 15_000 });
    const copied = transcript(page).locator('.md-code__copy.is-copied');
    for (const theme of THEME_IDS) {
      await setTheme(page, theme);
      await copy.click();
      await copied.waitFor();
      // Checked within the 1,200 ms confirmation: only the button, only its contrast.
      const results = await new AxeBuilder({ page })
        .include('.md-code__copy.is-copied')
        .withRules(['color-contrast'])
        .analyze();
      expect(
        results.violations.map((v) => `${theme}: ${v.nodes.map((n) => n.failureSummary)}`),
      ).toEqual([]);
      expect(results.passes.length, `${theme}: the confirmation was checked`).toBeGreaterThan(0);
      await copied.waitFor({ state: 'detached' });
    }
    await page.close();
  });
});

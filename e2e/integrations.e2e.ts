import AxeBuilder from '@axe-core/playwright';
import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { ChatRequest } from '../src/api';
import { LoopbackBridge, json, openSSE } from '../src/api/testing/loopbackBridge';
import { FakeBridgeClient } from '../src/fakeBridge';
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
    await named
      .getByLabel('Env (KEY=VALUE per line)')
      .fill('API_URL=https://x.example?a=b\nskip me\nLOG=debug');
    await named.getByLabel(/^Token \/ API key/).fill('s3cret-value-123');
    await expectNoAxeViolations(page, '[data-section="connectors"]');
    await page.getByRole('button', { name: 'Save changes' }).click();
    await saveBar(page).getByText('All changes saved').waitFor();

    // Leave the settings and come back: the page loads the bridge's document again.
    await mainNav(page, 'Connectors');
    await page
      .getByRole('region', { name: 'Connectors' })
      .getByRole('heading', { level: 2 })
      .waitFor();
    await mainNav(page, 'Settings');
    await page
      .getByRole('navigation', { name: 'Settings sections' })
      .getByRole('button', { name: /^Connectors/ })
      .click();
    const saved = page
      .locator('[data-section="connectors"]')
      .getByRole('group', { name: 'Local tools' });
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
    const drive = page
      .locator('[data-section="connectors"]')
      .getByRole('group', { name: 'Shared Specs' });
    const connect = drive.getByRole('button', { name: 'Connect (sign in)' });
    await expectOnScreen(connect);
    const [popup] = await Promise.all([s.context.waitForEvent('page'), connect.click()]);
    expect(popup.url()).toMatch(
      /^https:\/\/accounts\.google\.com\/o\/oauth2\/v2\/auth\?client_id=demo/,
    );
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
    await panel
      .getByLabel('Hugging Face URL or model name')
      .fill('https://huggingface.co/org/qwen-ocr/');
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
      panel
        .locator('tr[data-model="mistral:7b"]')
        .getByRole('button', { name: 'Download' })
        .isDisabled(),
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

const chips = (page: Page) => page.getByRole('group', { name: 'Attached to the next message' });

/** Picks one skill and one agent from their catalogues; ends in the chat view. */
async function attachFromCatalogues(page: Page) {
  await mainNav(page, 'Skills');
  const catalog = page.getByRole('region', { name: 'skill catalog' });
  await catalog.getByRole('heading', { name: 'Skills', level: 2 }).waitFor();
  const search = catalog.getByRole('searchbox', { name: 'search skills' });
  await search.fill('review');
  await catalog.getByText('1 / 5').waitFor();
  await search.fill('');
  const chipsRow = catalog.getByRole('group', { name: 'filter skills by domain' });
  await chipsRow.getByRole('button', { name: 'Development' }).click();
  await expect(catalog.getByRole('heading', { level: 3 }).allInnerTexts()).resolves.toEqual([
    'Development',
  ]);
  await catalog.getByRole('button', { name: 'ABAP Code Review — view details' }).click();
  const drawer = page.getByRole('dialog', { name: 'ABAP Code Review' });
  await expectOnScreen(drawer.getByRole('heading', { name: 'ABAP Code Review' }));
  // The drawer opens on the right-hand side of the window.
  const box = await drawer.boundingBox();
  expect(box!.x + box!.width).toBeGreaterThan(VIEWPORT.width - 2);
  expect(box!.x).toBeGreaterThan(VIEWPORT.width / 3);
  await drawer.getByRole('button', { name: 'Add' }).click();
  await drawer.getByRole('button', { name: 'Added' }).waitFor();
  await page.keyboard.press('Escape');
  await catalog.getByText('1 skill selected').waitFor();
  await expectNoAxeViolations(page, '.catalog');

  await mainNav(page, 'Agents');
  const agents = page.getByRole('region', { name: 'agent catalog' });
  await agents.getByRole('searchbox', { name: 'search agents' }).fill('basis');
  await agents.getByRole('button', { name: 'Operations Responder — view details' }).click();
  const agentDrawer = page.getByRole('dialog', { name: 'Operations Responder' });
  await agentDrawer.getByText('system-health-check').first().waitFor();
  await expectNoAxeViolations(page, '.catalog');
  // Activating an agent opens the chat with it attached.
  await agentDrawer.getByRole('button', { name: 'Activate' }).click();
  await chips(page).getByText('Operations Responder').waitFor();
  await chips(page).getByText('ABAP Code Review').waitFor();
  await expectOnScreen(chips(page));
}

describe('skills and agents catalogues', () => {
  it('searches, filters, opens details and attaches a skill and an agent to the chat (demo)', async () => {
    const page = await s.context.newPage();
    await page.goto(`${s.baseUrl}/?demo=1`);
    await page.getByRole('textbox', { name: 'Message the assistant' }).waitFor();
    await attachFromCatalogues(page);
    await page.close();
  });

  it('the attached skill and agent go into the next request to the bridge', async () => {
    const demo = new FakeBridgeClient();
    const [skills, agents, personas] = await Promise.all([
      demo.getSkills(),
      demo.getAgents(),
      demo.getPersonas(),
    ]);
    const sent: ChatRequest[] = [];
    const bridge = await LoopbackBridge.start({
      'GET /api/state': json({
        engine: { state: 'ready', personaId: 'developer', workspaceId: 'ws' },
        workspace: { id: 'ws' },
        personas,
      }),
      'GET /api/personas': json({ personas }),
      'POST /api/readiness/probe': json({ overall: 'ready', message: 'Engine ready', checks: [] }),
      'GET /api/settings': json({
        providers: [
          {
            id: 'p',
            providerType: 'openai',
            baseUrl: 'https://api.example.com',
            apiKey: '••••',
            model: 'gpt-4o',
          },
        ],
        activeProviderId: 'p',
      }),
      'GET /api/chats': json({
        workspaces: [
          { id: 'ws-1', name: 'Workspace', chats: [{ id: 'c1', title: 'Chat', turns: [] }] },
        ],
        activeWorkspaceId: 'ws-1',
        activeChatId: 'c1',
      }),
      'PUT /api/chats': json({}),
      'GET /api/skills': json(skills),
      'GET /api/agents': json(agents),
      'GET /api/connectors': json([]),
      'GET /api/logs/stream': (_q, res) => void openSSE(res),
      'POST /api/chat': (q, res) => {
        sent.push(q.json as ChatRequest);
        const w = openSSE(res);
        w.send('assistant', { text: 'Noted.', step: 0 });
        w.send('done', { text: 'Noted.', steps: 1 });
        w.end();
      },
    });
    try {
      const page = await s.context.newPage();
      await page.addInitScript(`window.__TOVI_BRIDGE__ = ${JSON.stringify(bridge.url)};`);
      await page.goto(`${s.baseUrl}/`);
      const composer = page.getByRole('textbox', { name: 'Message the assistant' });
      await composer.waitFor();
      await attachFromCatalogues(page);
      await composer.fill('Check the batch jobs');
      await composer.press('Enter');
      await expect.poll(() => sent.length, { timeout: 15_000 }).toBe(1);
      expect(sent[0]).toMatchObject({
        skillIds: ['abap-code-review'],
        agentIds: ['operations-responder'],
      });
      await page.close();
    } finally {
      await bridge.close();
    }
  });
});

describe('connectors browser in the demo', () => {
  it('browses Jira resources down to a normalised document and leads into the settings', async () => {
    const page = await s.context.newPage();
    await page.goto(`${s.baseUrl}/?demo=1`);
    await mainNav(page, 'Connectors');
    const view = page.getByRole('region', { name: 'Connectors' });
    const list = view.getByRole('list', { name: 'Connectors list' });
    await list.getByRole('button').first().waitFor();
    await expect(list.getByRole('button').allInnerTexts()).resolves.toHaveLength(4);
    const jira = list.getByRole('button', { name: /Client Jira/ });
    await expect(jira.getAttribute('aria-pressed')).resolves.toBe('true');
    await expectOnScreen(jira);
    const resources = view.getByRole('list', { name: 'Resources' });
    await resources.getByRole('button', { name: /Fix login flow/ }).click();
    await view.getByRole('heading', { name: 'Fix login flow' }).waitFor();
    const link = view.getByRole('link', { name: 'https://tickets.example.com/browse/ZDEMO-1' });
    await expect(link.getAttribute('rel')).resolves.toBe('noopener noreferrer');
    await view.getByRole('button', { name: 'Normalize' }).click();
    const doc = view.getByRole('article', { name: 'Normalized — Fix login flow' });
    await doc.getByText('Steps to repro the login failure on the new auth path.').waitFor();
    await expectOnScreen(doc.getByRole('heading', { name: 'Normalized — Fix login flow' }));
    // The resource list sits beside the connector list, not below it.
    const [l, r] = [await list.boundingBox(), await resources.boundingBox()];
    expect(r!.x).toBeGreaterThanOrEqual(l!.x + l!.width);
    await expectNoAxeViolations(page, '.connectors');

    await list.getByRole('button', { name: /Custom MCP/ }).click();
    await resources.getByRole('button', { name: /Greet someone by name/ }).waitFor();
    await expect(view.getByRole('article').count()).resolves.toBe(0);

    await view.getByRole('button', { name: 'Settings →' }).click();
    await page.getByRole('heading', { name: 'Connectors', level: 3 }).waitFor();
    await page.getByRole('button', { name: '+ Add connector' }).waitFor();
    await page.close();
  });
});

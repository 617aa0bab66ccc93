import AxeBuilder from '@axe-core/playwright';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { LoopbackBridge, json, openSSE, sendJSON } from '../src/api/testing/loopbackBridge';
import { THEMES } from '../src/kit/themes';
import type { Page } from 'playwright-core';
import { animationsSettled, openSession, type Session } from './browser';

const STATE = {
  engine: { state: 'ready', personaId: 'developer', workspaceId: 'ws-e2e' },
  workspace: { id: 'ws-e2e', root: '/tmp/ws-e2e' },
  personas: [
    {
      id: 'developer',
      displayName: 'Developer',
      description: 'Builds and reviews code',
      panels: [],
      scopes: [],
      safetyLabel: 'guarded-write',
      readOnly: false,
      guardedWrite: true,
    },
  ],
};
const TREE = {
  workspaces: [
    {
      id: 'ws-1',
      name: 'Workspace',
      chats: [{ id: 'chat-1', title: 'Pricing review', turns: [] }],
      updatedAt: '2026-06-01T10:00:00Z',
    },
  ],
  activeWorkspaceId: 'ws-1',
  activeChatId: 'chat-1',
};

let s: Session;
let bridge: LoopbackBridge;

beforeAll(async () => {
  s = await openSession();
});
afterAll(async () => {
  await s?.close();
});
afterEach(async () => {
  await bridge?.close();
});

async function startBridge(
  getState: Parameters<LoopbackBridge['route']>[1],
  opts: { query?: string; initScript?: string; reducedMotion?: boolean } = {},
) {
  bridge = await LoopbackBridge.start({
    'GET /api/state': getState,
    'POST /api/readiness/probe': json({ overall: 'ready', message: 'Engine ready', checks: [] }),
    'GET /api/settings': json({ providers: [], ui: { theme: 'horizon' } }),
    'GET /api/chats': json(TREE),
    'PUT /api/chats': json({}),
    // Stays open, as the bridge's log stream does.
    'GET /api/logs/stream': (_req, res) => void openSSE(res),
  });
  const page = await s.context.newPage();
  await page.addInitScript(`window.__TOVI_BRIDGE__ = ${JSON.stringify(bridge.url)};`);
  if (opts.initScript) await page.addInitScript(opts.initScript);
  if (opts.reducedMotion) await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.goto(`${s.baseUrl}/${opts.query ?? ''}`);
  return page;
}

/** Axe violations of the whole page in each theme, as "<theme> <rule>: <targets>". */
async function axeInEveryTheme(page: Page): Promise<string[]> {
  const found: string[] = [];
  for (const theme of THEMES) {
    await page.evaluate((id) => document.documentElement.setAttribute('data-theme', id), theme.id);
    await animationsSettled(page);
    const axe = await new AxeBuilder({ page }).analyze();
    for (const v of axe.violations)
      found.push(`${theme.id} ${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`);
  }
  return found;
}

describe('boot against a loopback bridge', () => {
  it('shows the top bar, the side navigation and the chat, on one WebSocket, with no axe violations', async () => {
    const page = await startBridge(json(STATE));
    const nav = page.getByRole('navigation', { name: 'Main' });
    await nav.getByRole('button', { name: 'Flow' }).waitFor();
    await expect(page.getByRole('banner').textContent()).resolves.toContain('Brask: Ready');
    await expect(nav.getByRole('group', { name: 'Work' }).innerText()).resolves.toMatch(
      /Skills\s+Agents\s+Mind\s+Projects\s+Dashboards\s+Flow/,
    );
    await expect(nav.getByRole('group', { name: 'System' }).innerText()).resolves.toMatch(
      /Connectors\s+Settings/,
    );
    await expect(nav.locator('footer').innerText()).resolves.toBe('v dev');
    // The workspace panel lists the chats of the loaded tree, and the chat view renders.
    await nav.getByText('Pricing review').first().waitFor();
    await page.locator('#main-view .chat-view, #main-view [class*="chat"]').first().waitFor();
    await expect(page.locator('#main-view').innerText()).resolves.not.toContain('failed to render');
    // The settings' theme is applied and cached for the next first paint.
    await expect(page.locator('html').getAttribute('data-theme')).resolves.toBe('horizon');
    await expect(page.evaluate(() => localStorage.getItem('tovi.theme'))).resolves.toBe('horizon');
    expect(bridge.sockets).toHaveLength(1);

    // The whole page, in every theme: small muted texts must keep their contrast everywhere.
    await expect(axeInEveryTheme(page)).resolves.toEqual([]);
    // Hover fills are darker than the panel; the texts on them must still read.
    await page.locator('.chat-start__starter').first().hover();
    await expect(axeInEveryTheme(page)).resolves.toEqual([]);
    // A danger confirmation (white or dark text on the alert colour) and its buttons too.
    await nav.getByRole('button', { name: 'Delete workspace Workspace' }).click();
    await page.getByRole('alertdialog').waitFor();
    await expect(axeInEveryTheme(page)).resolves.toEqual([]);
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: /^Readiness: / }).click();
    await page.getByRole('dialog', { name: 'Readiness' }).waitFor();
    await expect(axeInEveryTheme(page)).resolves.toEqual([]);
    await page.close();
  });

  it('the command palette traps focus, honours reduced motion and hands focus back', async () => {
    const page = await startBridge(json(STATE));
    await page.emulateMedia({ reducedMotion: 'reduce' });
    const trigger = page.getByRole('button', { name: 'Command palette' });
    await trigger.waitFor();
    await trigger.focus();
    await page.keyboard.press('Control+k');
    const input = page.getByRole('combobox', { name: 'Command palette' });
    await expect(input.evaluate((el) => el === document.activeElement)).resolves.toBe(true);
    await expect(axeInEveryTheme(page)).resolves.toEqual([]);
    const duration = await page
      .locator('.overlay-backdrop')
      .evaluate((el) => parseFloat(getComputedStyle(el).animationDuration));
    expect(duration).toBeLessThan(0.001);
    for (let i = 0; i < 4; i++) await page.keyboard.press('Tab');
    await expect(
      page.evaluate(() => !!document.activeElement?.closest('.command-menu')),
    ).resolves.toBe(true);
    await page.keyboard.press('Escape');
    await expect(input.count()).resolves.toBe(0);
    await expect(trigger.evaluate((el) => el === document.activeElement)).resolves.toBe(true);
    await page.close();
  });

  // The bridge never answers, so the splash stays up.
  it.each([
    { where: 'the landing page of the shell', query: '?desktop=1', native: false, turns: true },
    { where: 'the embedded page of the shell', query: '', native: true, turns: true },
    { where: 'a plain browser', query: '', native: false, turns: false },
  ])(
    'under reduced motion the splash in $where turns: $turns',
    async ({ query, native, turns }) => {
      const page = await startBridge(() => {}, {
        query,
        reducedMotion: true,
        initScript: native
          ? 'window.__TOVI_NATIVE__ = { invoke: () => Promise.reject("no"), listen: async () => () => {} };'
          : undefined,
      });
      const mark = page.locator('.splash__mark');
      await page.waitForFunction(() => document.documentElement.dataset.toviMounted === '1');
      const { duration, count } = await mark.evaluate((el) => {
        const cs = getComputedStyle(el);
        return { duration: parseFloat(cs.animationDuration), count: cs.animationIterationCount };
      });
      if (turns) expect({ duration, count }).toEqual({ duration: 0.9, count: 'infinite' });
      else expect(duration).toBeLessThan(0.001);
      await page.close();
    },
  );

  it('keeps asking while the bridge drops connections, then boots', async () => {
    let dropped = 0;
    const page = await startBridge((req, res) => {
      if (dropped < 3) {
        dropped += 1;
        res.socket?.destroy();
        return;
      }
      sendJSON(res, 200, STATE);
    });
    await page
      .getByRole('navigation', { name: 'Main' })
      .getByText('Pricing review')
      .first()
      .waitFor();
    expect(bridge.requests('/api/state')).toHaveLength(4);
    await page.close();
  });

  it('shows "failed to load state: state: 500" when the bridge answers 500, without retrying', async () => {
    const page = await startBridge(json({}, 500));
    await page.getByText('failed to load state: state: 500').waitFor();
    await expect(
      page.getByRole('heading', { name: 'tovi could not start' }).isVisible(),
    ).resolves.toBe(true);
    // Its primary "Try again" button reads in every theme.
    await expect(axeInEveryTheme(page)).resolves.toEqual([]);
    expect(bridge.requests('/api/state')).toHaveLength(1);
    expect(bridge.requests('/api/settings')).toHaveLength(0);
    await page.close();
  });
});

// What a newcomer opens first: the demo address, or the bare address of the
// same server, which holds no bridge.
describe('the first address in a browser', () => {
  it('the demo loads without a failed request or a console error', async () => {
    const page = await s.context.newPage();
    const failed: string[] = [];
    page.on('response', (r) => {
      if (r.status() >= 400) failed.push(`${r.status()} ${r.url()}`);
    });
    page.on('requestfailed', (r) => failed.push(`failed ${r.url()}`));
    // The browser's own icon request shows only as a console error.
    page.on('console', (m) => {
      if (m.type() === 'error') failed.push(m.text());
    });
    await page.goto(`${s.baseUrl}/?demo=1`);
    await page.getByRole('textbox', { name: 'Message the assistant' }).waitFor();
    await page.waitForLoadState('networkidle');
    expect(failed).toEqual([]);
    await page.close();
  });

  it('fetches the demo client and the chunks it imports beside the entry, not after it', async () => {
    const page = await s.context.newPage();
    // The entry and its stylesheet are held back until the demo client is asked for (or
    // 3 s), and a moment longer for the links made beside it: what waits for either of
    // them is never requested while they are held.
    let held = true;
    const asked: string[] = [];
    let clientAsked!: () => void;
    const clientRequest = new Promise<void>((resolve) => (clientAsked = resolve));
    page.on('request', (r) => {
      if (held) asked.push(r.url());
      if (/\/demoClient-[^/]+\.js$/.test(r.url())) clientAsked();
    });
    await page.route(/\/assets\/index-[^/]+\.(js|css)$/, async (route) => {
      await Promise.race([clientRequest, new Promise((r) => setTimeout(r, 3000))]);
      await new Promise((r) => setTimeout(r, 250));
      held = false;
      await route.continue();
    });
    await page.goto(`${s.baseUrl}/?demo=1`);
    await page.getByRole('textbox', { name: 'Message the assistant' }).waitFor();
    const client = asked.find((u) => /\/demoClient-[^/]+\.js$/.test(u));
    expect(client, 'the demo client is asked for while the entry and its styles are held').toBeDefined();
    const imports = await page.evaluate(async (url) => {
      const code = await (await fetch(url)).text();
      return [...code.matchAll(/(?:from|import)\s*"(\.\/[^"]+\.js)"/g)].map(
        (m) => new URL(m[1]!, url).href,
      );
    }, client!);
    for (const dep of imports.filter((u) => !/\/index-[^/]+\.js$/.test(u)))
      expect(asked, `${dep} is asked for beside the entry`).toContain(dep);
    await page.close();
  });

  it('without a bridge says that none answered and links to the demo', async () => {
    const page = await s.context.newPage();
    await page.goto(`${s.baseUrl}/`);
    const alert = page.getByRole('alert');
    await alert.getByText(`No tovi bridge answered at ${s.baseUrl}.`, { exact: false }).waitFor();
    const link = alert.getByRole('link', { name: `${s.baseUrl}/?demo=1` });
    expect(await link.getAttribute('href')).toBe(`${s.baseUrl}/?demo=1`);
    await link.click();
    await page.getByRole('textbox', { name: 'Message the assistant' }).waitFor();
    await page.close();
  });
});

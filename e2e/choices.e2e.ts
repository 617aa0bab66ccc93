import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { ChatRequest, FileSettings } from '../src/api';
import { LoopbackBridge, json, openSSE, sendJSON } from '../src/api/testing/loopbackBridge';
import { openSession, type Session } from './browser';

// What the user removed, chose or switched is what reaches the bridge, against a real HTTP bridge.

const STATE = {
  engine: { state: 'ready', personaId: 'developer', workspaceId: 'ws-e2e' },
  workspace: { id: 'ws-e2e', root: '/tmp/ws-e2e' },
  personas: [],
};
const chat = (id: string, title: string) => ({ id, title, turns: [] });
const TREE = {
  workspaces: [
    {
      id: 'ws-1',
      name: 'Workspace',
      chats: [chat('chat-1', 'Pricing review'), chat('chat-2', 'Dump analysis')],
      updatedAt: '2026-06-01T10:00:00Z',
    },
  ],
  activeWorkspaceId: 'ws-1',
  activeChatId: 'chat-1',
};
const llm = (ref: string, name: string) => ({
  id: `mdl-${ref}`,
  name,
  url: ref,
  ref,
  type: 'llm',
  engine: 'ollama',
});
const SETTINGS: FileSettings = {
  providers: [
    {
      id: 'p',
      name: 'Openai',
      providerType: 'openai',
      baseUrl: 'https://api.example.com',
      apiKey: '••••',
      model: 'gpt-4o',
    },
  ],
  activeProviderId: 'p',
  models: [llm('llama3.2:1b', 'Llama 3.2 1B'), llm('mistral:7b', 'Mistral 7B')],
  localLlm: { activeModelRef: '' },
  sap: {
    systems: [
      {
        id: 'sys-qa',
        name: 'QA',
        url: 'https://sap-qa.example.com:44300',
        client: '200',
        user: 'U',
        authMethod: 'spnego',
        language: 'EN',
      },
    ],
    activeId: 'sys-qa',
  },
} as FileSettings;

let s: Session;
let bridge: LoopbackBridge;
let settings: FileSettings;
let activeLocal: string;
const chats: ChatRequest[] = [];
let releaseOcr: () => void = () => undefined;

beforeAll(async () => {
  s = await openSession({ viewport: { width: 1440, height: 900 } });
});
afterAll(async () => {
  await s?.close();
});
afterEach(async () => {
  await bridge?.close();
});

async function start(): Promise<Page> {
  settings = structuredClone(SETTINGS);
  activeLocal = '';
  chats.length = 0;
  let ocrDone = false;
  bridge = await LoopbackBridge.start({
    'GET /api/state': json(STATE),
    'POST /api/readiness/probe': json({ overall: 'ready', message: 'Engine ready', checks: [] }),
    'GET /api/settings': (_q, res) => sendJSON(res, 200, settings),
    'PUT /api/settings': (q, res) => {
      settings = q.json as FileSettings;
      sendJSON(res, 200, settings);
    },
    'GET /api/chats': json(TREE),
    'PUT /api/chats': json({}),
    'GET /api/logs/stream': (_q, res) => void openSSE(res),
    'GET /api/models/installed': json({
      ok: true,
      available: true,
      models: [{ name: 'llama3.2:1b' }, { name: 'mistral:7b' }],
    }),
    'PUT /api/local-llm': (q, res) => {
      activeLocal = (q.json as { activeModelRef: string }).activeModelRef;
      sendJSON(res, 200, {});
    },
    'POST /api/upload': (q, res) => {
      const name = /filename="([^"]+)"/.exec(q.text)?.[1] ?? 'file';
      sendJSON(res, 200, { attachment: { id: `att-${name}`, name, ocrPending: true } });
    },
    'GET /api/attachment/text': (_q, res) =>
      sendJSON(
        res,
        200,
        ocrDone ? { state: 'done', text: 'CONFIDENTIAL SCAN TEXT' } : { state: 'pending' },
      ),
    'POST /api/chat': (q, res) => {
      chats.push(q.json as ChatRequest);
      const w = openSSE(res);
      w.send('assistant', { text: 'Understood.', step: 0 });
      w.send('done', { text: 'Understood.', steps: 1 });
      w.end();
    },
  });
  releaseOcr = () => {
    ocrDone = true;
  };
  const page = await s.context.newPage();
  await page.addInitScript(`window.__TOVI_BRIDGE__ = ${JSON.stringify(bridge.url)};`);
  await page.goto(`${s.baseUrl}/`);
  await page.getByRole('textbox', { name: 'Message the assistant' }).waitFor();
  return page;
}

const composer = (page: Page) => page.getByRole('textbox', { name: 'Message the assistant' });
async function openSAPSettings(page: Page) {
  await page
    .getByRole('navigation', { name: 'Main' })
    .getByRole('button', { name: 'Settings' })
    .click();
  await page
    .getByRole('navigation', { name: 'Settings sections' })
    .getByRole('button', { name: /SAP/ })
    .click();
}
const modelTrigger = (page: Page) => page.getByRole('button', { name: 'Model', exact: true });

describe('what the user chose is what the bridge gets', () => {
  it('a chip removed while the send waits for its text is not sent', async () => {
    const page = await start();
    await page.locator('input[type=file][aria-label="Attach files"]').setInputFiles({
      name: 'scan.pdf',
      mimeType: 'application/pdf',
      buffer: Buffer.from('%PDF-1.4'),
    });
    await page.getByText('reading…').waitFor();
    await composer(page).fill('What does the scan say?');
    await composer(page).press('Enter');
    const remove = page.getByRole('button', { name: 'remove attachment' });
    await expect(remove.isVisible()).resolves.toBe(true);
    await remove.click();
    releaseOcr();
    await page.getByRole('list', { name: 'Chat transcript' }).getByText('Understood.').waitFor();
    expect(chats).toHaveLength(1);
    expect(chats[0]!.attachments).toEqual([]);
    expect(JSON.stringify(chats[0])).not.toContain('CONFIDENTIAL');
    // The user turn records no file either.
    await expect(
      page.getByRole('list', { name: 'Chat transcript' }).getByText('scan.pdf').count(),
    ).resolves.toBe(0);
    await page.close();
  });

  it('the model menu keeps showing the local model the bridge uses after a chat switch', async () => {
    const page = await start();
    await expect.poll(() => modelTrigger(page).textContent()).toContain('Default');
    await modelTrigger(page).click();
    await page.getByRole('option', { name: /Mistral 7B/ }).click();
    await expect.poll(() => activeLocal).toBe('mistral:7b');
    await expect.poll(() => modelTrigger(page).textContent()).toContain('Mistral 7B');
    await page.locator('nav button[title="Dump analysis"]').click();
    await expect.poll(() => modelTrigger(page).textContent()).toContain('Mistral 7B');
    await expect(modelTrigger(page).textContent()).resolves.toContain('Local');
    // And the next request goes without a provider model override.
    await composer(page).fill('hello');
    await composer(page).press('Enter');
    await expect.poll(() => chats.length).toBe(1);
    expect(chats[0]!.model).toBeUndefined();
    await page.close();
  });

  it('switching a single sign-on system to password and saving stores password sign-on', async () => {
    const page = await start();
    await openSAPSettings(page);
    const auth = page.getByRole('combobox', { name: 'Authentication' });
    await expect(auth.inputValue()).resolves.toBe('spnego');
    await auth.selectOption('password');
    await page.getByLabel(/^Password/).fill('pw-new');
    await page.getByRole('button', { name: 'Save changes' }).click();
    await page.getByText('All changes saved').waitFor();
    const qa = settings.sap?.systems?.find((r) => r.id === 'sys-qa');
    expect(qa?.authMethod).toBeUndefined();
    expect(qa?.password).toBe('pw-new');
    // A fresh visit reads it back as password sign-on.
    await page.reload();
    await openSAPSettings(page);
    await expect(page.getByRole('combobox', { name: 'Authentication' }).inputValue()).resolves.toBe(
      'password',
    );
    await page.close();
  });
});

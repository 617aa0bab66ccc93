import { describe, expect, it } from 'vitest';
import { qbrConnectableSAPSystems } from './api';
import { buildDemoOverrides, SHOWCASE_OCR_MODEL_REF } from './demoShowcase';

describe('buildDemoOverrides', () => {
  it('answers exactly the five showcase fields, a fresh record on every call', () => {
    const a = buildDemoOverrides();
    expect(Object.keys(a).sort()).toEqual([
      'chats',
      'kb',
      'modelsInstalled',
      'settings',
      'systems',
    ]);
    a.settings?.providers?.splice(0);
    expect(buildDemoOverrides().settings?.providers).toHaveLength(2);
    expect(a.settings?.webSearch).toBeUndefined();
  });

  it('configures one connectable row per discovered system, matching URL and client', () => {
    const { systems = [], settings } = buildDemoOverrides();
    expect(systems.map((s) => [s.sid, s.authHint])).toEqual([
      ['DEV', 'password'],
      ['QA', 'spnego'],
      ['PRD', 'clientcert'],
      ['DR', 'clientcert'],
      ['SBX', 'password'],
    ]);
    const rows = settings?.sap?.systems ?? [];
    expect(qbrConnectableSAPSystems(settings?.sap).map((s) => s.id)).toEqual([
      'sys-dev',
      'sys-qa',
      'sys-prd',
      'sys-dr',
      'sys-sbx',
    ]);
    for (const row of rows) {
      const found = systems.find((s) => s.sid === row.name);
      expect([row.url, row.client]).toEqual([found?.url, found?.client]);
      expect(row.url).toMatch(/^https:\/\/[^/]+:44300$/);
    }
    expect(new Set(systems.map((s) => s.endpoint)).size).toBe(5);
    expect(settings?.sap?.activeId).toBe('sys-dev');
  });

  it('installs only the OCR model while a language model is the active local one', () => {
    const { settings, modelsInstalled } = buildDemoOverrides();
    expect(modelsInstalled).toEqual([SHOWCASE_OCR_MODEL_REF]);
    expect(settings?.models?.map((m) => [m.id, m.type, m.ref === m.url])).toEqual([
      ['mdl-demo-lightocr', 'ocr', true],
      ['mdl-demo-llama', 'llm', true],
      ['mdl-demo-mistral', 'llm', true],
    ]);
    expect(settings?.ocr).toEqual({
      enabled: true,
      engine: 'ollama',
      model: SHOWCASE_OCR_MODEL_REF,
    });
    expect(settings?.localLlm?.activeModelRef).toBe('llama3.2:1b');
    expect(settings?.activeProviderId).toBe('prov-ollama');
  });

  it('seeds five chats whose tools name a system attached to their chat', () => {
    const { chats, settings } = buildDemoOverrides();
    const configured = new Set(settings?.sap?.systems?.map((s) => s.id));
    const [ws] = chats?.workspaces ?? [];
    expect(chats?.activeChatId).toBe('chat-fresh');
    expect(ws?.chats.map((c) => [c.id, c.turns.length])).toEqual([
      ['chat-fresh', 0],
      ['chat-rca', 2],
      ['chat-clean-core', 2],
      ['chat-incident', 2],
      ['chat-html-report', 2],
    ]);
    expect(ws?.chats[0]?.systemIds).toBeUndefined();
    for (const chat of ws?.chats ?? []) {
      for (const id of chat.systemIds ?? []) expect(configured).toContain(id);
      const tools = chat.turns.flatMap((t) => t.tools ?? []);
      for (const t of tools) {
        expect(chat.systemIds).toContain(t.systemId);
        expect([t.isError, t.denied]).toEqual([false, false]);
      }
    }
    const turnIds = ws?.chats.flatMap((c) => c.turns.map((t) => t.id)) ?? [];
    expect(new Set(turnIds).size).toBe(8);
  });

  it('carries one html-report block with its title in the fit-gap answer', () => {
    const chat = buildDemoOverrides().chats?.workspaces[0]?.chats.find(
      (c) => c.id === 'chat-html-report',
    );
    const answer = chat?.turns[1]?.content ?? '';
    const fences = answer.match(/^```html-report title="([^"]+)"$/gm) ?? [];
    expect(fences).toEqual(['```html-report title="Fit-Gap — DEV vs QA"']);
    const body = answer.split(fences[0] ?? '')[1]?.split('\n```\n')[0] ?? '';
    expect(body).toMatch(/^\n<!doctype html>/);
    expect(body).toContain('Content-Security-Policy');
    expect(body).not.toContain('```');
    expect(answer.trim().split('\n').at(-1)).toBe(
      'The full HTML report is shown in the preview panel.',
    );
  });

  it('keeps the knowledge twin to its counted objects, configuration and documents', () => {
    const { kb } = buildDemoOverrides();
    const types = kb?.entities?.map((e) => e.type) ?? [];
    expect(types.filter((t) => t === 'AbapObject')).toHaveLength(7);
    expect(types.filter((t) => t === 'ConfigNode')).toHaveLength(4);
    expect(new Set(kb?.entities?.map((e) => e.id)).size).toBe(11);
    expect(kb?.docs).toHaveLength(6);
  });

  it('points only at placeholder, loopback or vendor hosts', () => {
    const text = JSON.stringify(buildDemoOverrides());
    const hosts = new Set([...text.matchAll(/https?:\/\/([^/:"\\\s]+)/g)].map((m) => m[1]));
    for (const host of hosts) {
      expect(host).toMatch(/(^|\.)example\.com$|^127\.0\.0\.1$|^api\.openai\.com$/);
    }
  });
});

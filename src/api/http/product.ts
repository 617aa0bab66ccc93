import type { ProductClient } from '../client';
import type {
  AgentsResponse,
  ChatTree,
  FileSettings,
  LLMModelsResult,
  PKCS11Token,
  ReadinessResponse,
  SkillsResponse,
} from '../types';
import {
  type Core,
  failure,
  isObject,
  list,
  requestJSON,
  requestVoid,
  send,
  viaTransport,
} from './core';

type SettingsOps = Pick<
  ProductClient,
  | 'getSettings'
  | 'saveSettings'
  | 'probeReadiness'
  | 'listPKCS11Tokens'
  | 'detectPKCS11Module'
  | 'getChats'
  | 'saveChats'
  | 'listModels'
  | 'getSkills'
  | 'getAgents'
>;

export function settingsSurface(core: Core): SettingsOps {
  return {
    getSettings: () =>
      requestJSON<FileSettings>(core, 'GET', '/api/settings', { label: 'settings' }),

    async saveSettings(settings) {
      const res = await viaTransport(() => send(core, 'PUT', '/api/settings', { json: settings }));
      if (!res.ok) throw await failure(res, { label: 'save settings' });
      return (await res.json()) as FileSettings;
    },

    probeReadiness: () =>
      requestJSON<ReadinessResponse>(core, 'POST', '/api/readiness/probe', {
        label: 'readiness',
      }),

    async listPKCS11Tokens(module) {
      const body = await requestJSON<unknown>(
        core,
        'POST',
        '/api/settings/pkcs11/tokens',
        { label: 'pkcs11 tokens', bridgeText: true },
        { json: { module } },
      );
      const obj = isObject(body) ? body : {};
      return {
        ...obj,
        ok: obj.ok === true,
        tokens: list<PKCS11Token>(obj.tokens),
        ...(typeof obj.error === 'string' ? { error: obj.error } : {}),
      };
    },

    async detectPKCS11Module() {
      const res = await viaTransport(() =>
        send(core, 'POST', '/api/settings/pkcs11/module/detect', { json: {} }),
      );
      if (!res.ok) throw await failure(res, { label: 'pkcs11 module detect' });
      const body: unknown = await res.json();
      const obj = isObject(body) ? body : {};
      return {
        found: obj.found === true,
        module: typeof obj.module === 'string' ? obj.module : '',
        source: typeof obj.source === 'string' ? obj.source : '',
      };
    },

    getChats: () => requestJSON<ChatTree>(core, 'GET', '/api/chats', { label: 'chats' }),

    saveChats: (tree) =>
      requestVoid(core, 'PUT', '/api/chats', { label: 'save chats' }, { json: tree }),

    listModels: (req) =>
      requestJSON<LLMModelsResult>(
        core,
        'POST',
        '/api/settings/llm-models',
        { label: 'llm-models' },
        { json: req },
      ),

    getSkills: () => requestJSON<SkillsResponse>(core, 'GET', '/api/skills', { label: 'skills' }),

    getAgents: () => requestJSON<AgentsResponse>(core, 'GET', '/api/agents', { label: 'agents' }),
  };
}

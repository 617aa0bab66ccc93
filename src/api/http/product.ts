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
  isChatTreeAnswer,
  normaliseAgents,
  normaliseReadiness,
  normaliseSkills,
} from '../normalise';
import {
  answerJSON,
  type Core,
  failure,
  isObject,
  list,
  requestJSON,
  requestShaped,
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
      const fail = { label: 'save settings' };
      if (!res.ok) throw await failure(res, fail);
      return (await answerJSON(res, fail)) as FileSettings;
    },

    probeReadiness: () =>
      requestShaped<ReadinessResponse>(
        core,
        'POST',
        '/api/readiness/probe',
        { label: 'readiness' },
        normaliseReadiness,
      ),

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
      const fail = { label: 'pkcs11 module detect' };
      if (!res.ok) throw await failure(res, fail);
      const body = await answerJSON(res, fail);
      const obj = isObject(body) ? body : {};
      return {
        found: obj.found === true,
        module: typeof obj.module === 'string' ? obj.module : '',
        source: typeof obj.source === 'string' ? obj.source : '',
      };
    },

    // Only a tree is a tree: an error object or null must never read as a first run.
    getChats: () =>
      requestShaped<ChatTree>(core, 'GET', '/api/chats', { label: 'chats' }, (body) =>
        isChatTreeAnswer(body) ? (body as ChatTree) : undefined,
      ),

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

    getSkills: () =>
      requestShaped<SkillsResponse>(
        core,
        'GET',
        '/api/skills',
        { label: 'skills' },
        normaliseSkills,
      ),

    getAgents: () =>
      requestShaped<AgentsResponse>(
        core,
        'GET',
        '/api/agents',
        { label: 'agents' },
        normaliseAgents,
      ),
  };
}

// @vitest-environment node
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Client } from '../client';
import { HttpBridgeClient } from './index';
import { json, LoopbackBridge, sendText } from '../testing/loopbackBridge';

let bridge: LoopbackBridge;
let client: Client;

beforeAll(async () => {
  bridge = await LoopbackBridge.start();
  client = new HttpBridgeClient({ base: bridge.url });
});
afterAll(() => bridge.close());

interface Row {
  name: string;
  run: (c: Client) => Promise<unknown>;
  /** "METHOD /path?query" exactly as it must reach the bridge. */
  req: string;
  /** The JSON body that must arrive; absent: no body. */
  body?: unknown;
  /** What the bridge answers (default {}). */
  reply?: unknown;
  /** The expected result; absent: the reply itself. */
  result?: unknown;
  /** The operation resolves with nothing. */
  nothing?: true;
}

const view = { runId: 'r 1', projectId: 'p', phase: 'plan', status: 'ok', package: {} };
const brief = { id: 'b', projectId: 'p', phase: 'discovery', version: 2 };
const flowDef = { id: 'f1', name: 'F', version: 1, nodes: [], edges: [] };

const rows: Row[] = [
  // BridgeClient
  {
    name: 'getState',
    run: (c) => c.getState(),
    req: 'GET /api/state',
    reply: {
      engine: { state: 'ready', personaId: 'dev', workspaceId: 'w' },
      workspace: { id: 'w' },
    },
    result: {
      engine: { state: 'ready', personaId: 'dev', workspaceId: 'w' },
      workspace: { id: 'w' },
      personas: [],
    },
  },
  {
    name: 'getPersonas',
    run: (c) => c.getPersonas(),
    req: 'GET /api/personas',
    reply: { personas: [{ id: 'dev' }] },
    result: [
      {
        id: 'dev',
        displayName: 'dev',
        description: '',
        panels: [],
        scopes: [],
        safetyLabel: '',
        readOnly: false,
        guardedWrite: false,
      },
    ],
  },
  {
    name: 'getPersonas without list',
    run: (c) => c.getPersonas(),
    req: 'GET /api/personas',
    reply: {},
    result: [],
  },
  {
    name: 'getTools',
    run: (c) => c.getTools('a&b'),
    req: 'GET /api/tools?scope=a%26b',
    reply: { personaId: 'x' },
  },
  {
    name: 'call',
    run: (c) => c.call({ requestId: 'req-1', scope: 's', tool: 'T' }),
    req: 'POST /api/request',
    body: { requestId: 'req-1', scope: 's', tool: 'T' },
    reply: { ok: true, result: { Tool: 'T' } },
  },
  {
    name: 'call without ok',
    run: (c) => c.call({ requestId: 'r', scope: 's', tool: 'T' }),
    req: 'POST /api/request',
    body: { requestId: 'r', scope: 's', tool: 'T' },
    reply: { result: {} },
    result: { ok: false, result: {} },
  },
  { name: 'shutdown', run: (c) => c.shutdown(), req: 'POST /api/shutdown', nothing: true },
  {
    name: 'getSystems with notice',
    run: (c) => c.getSystems(),
    req: 'GET /api/systems',
    reply: { systems: null, notice: 'no landscape' },
    result: { systems: [], notice: 'no landscape' },
  },
  {
    name: 'getSystems',
    run: (c) => c.getSystems(),
    req: 'GET /api/systems',
    reply: { systems: [{ sid: 'DEV' }] },
    result: { systems: [{ sid: 'DEV' }] },
  },
  {
    name: 'connectSystem without options',
    run: (c) => c.connectSystem(),
    req: 'POST /api/systems/connect',
    body: {},
    reply: { ok: true, iterations: 1 },
  },
  {
    name: 'connectSystem with PIN',
    run: (c) => c.connectSystem({ clientCertPIN: '1234' }),
    req: 'POST /api/systems/connect',
    body: { clientCertPIN: '1234' },
    reply: { error: 'bad' },
    result: { ok: false, error: 'bad' },
  },
  {
    name: 'getSystemsStatus',
    run: (c) => c.getSystemsStatus(),
    req: 'GET /api/systems/status',
    reply: [{ systemId: 's', connected: true }],
  },
  {
    name: 'getSystemsStatus not a list',
    run: (c) => c.getSystemsStatus(),
    req: 'GET /api/systems/status',
    reply: { x: 1 },
    result: [],
  },
  {
    name: 'setPersona',
    run: (c) => c.setPersona('dev'),
    req: 'POST /api/persona',
    body: { personaId: 'dev' },
    nothing: true,
  },

  // ProductClient
  {
    name: 'getSettings',
    run: (c) => c.getSettings(),
    req: 'GET /api/settings',
    reply: { providers: [] },
  },
  {
    name: 'saveSettings',
    run: (c) => c.saveSettings({ providers: [], activeProviderId: 'p' }),
    req: 'PUT /api/settings',
    body: { providers: [], activeProviderId: 'p' },
    reply: { providers: [{ id: 'p', baseUrl: '', model: '' }] },
  },
  {
    name: 'probeReadiness',
    run: (c) => c.probeReadiness(),
    req: 'POST /api/readiness/probe',
    reply: { overall: 'ok' },
    result: { overall: 'ok', message: '', checks: [] },
  },
  {
    name: 'listPKCS11Tokens defaults',
    run: (c) => c.listPKCS11Tokens('/lib/x.so'),
    req: 'POST /api/settings/pkcs11/tokens',
    body: { module: '/lib/x.so' },
    reply: { tokens: null },
    result: { ok: false, tokens: [] },
  },
  {
    name: 'detectPKCS11Module defaults',
    run: (c) => c.detectPKCS11Module(),
    req: 'POST /api/settings/pkcs11/module/detect',
    body: {},
    reply: { found: 'yes' },
    result: { found: false, module: '', source: '' },
  },
  {
    name: 'detectPKCS11Module found',
    run: (c) => c.detectPKCS11Module(),
    req: 'POST /api/settings/pkcs11/module/detect',
    body: {},
    reply: { found: true, module: '/m.so', source: 'opensc' },
  },
  { name: 'getChats', run: (c) => c.getChats(), req: 'GET /api/chats', reply: { workspaces: [] } },
  {
    name: 'saveChats',
    run: (c) => c.saveChats({ workspaces: [], activeWorkspaceId: 'w', activeChatId: 'c' }),
    req: 'PUT /api/chats',
    body: { workspaces: [], activeWorkspaceId: 'w', activeChatId: 'c' },
    nothing: true,
  },
  {
    name: 'listModels',
    run: (c) => c.listModels({ id: 'prov-1', baseUrl: 'u', model: 'm' }),
    req: 'POST /api/settings/llm-models',
    body: { id: 'prov-1', baseUrl: 'u', model: 'm' },
    reply: { ok: false, error: 'unreachable' },
  },
  {
    name: 'modelsInstalled defaults',
    run: (c) => c.modelsInstalled(),
    req: 'GET /api/models/installed',
    reply: { models: null },
    result: { ok: false, available: false, models: [] },
  },
  {
    name: 'modelDelete',
    run: (c) => c.modelDelete('llava:7b'),
    req: 'POST /api/models/delete',
    body: { ref: 'llava:7b' },
    nothing: true,
  },
  {
    name: 'ollamaRuntimeState',
    run: (c) => c.ollamaRuntimeState(),
    req: 'GET /api/ollama-runtime/state',
    reply: { ok: true, installed: true },
  },
  {
    name: 'uninstallOllamaRuntime',
    run: (c) => c.uninstallOllamaRuntime(),
    req: 'POST /api/ollama-runtime/uninstall',
    nothing: true,
  },
  {
    name: 'setActiveLocalLlm clear',
    run: (c) => c.setActiveLocalLlm(''),
    req: 'PUT /api/local-llm',
    body: { activeModelRef: '' },
    nothing: true,
  },
  {
    name: 'getSkills',
    run: (c) => c.getSkills(),
    req: 'GET /api/skills',
    reply: { skills: [], domains: [] },
    result: { skills: [], domains: [], byDomain: {} },
  },
  {
    name: 'getAgents',
    run: (c) => c.getAgents(),
    req: 'GET /api/agents',
    reply: { agents: [] },
    result: { agents: [], categories: [], byCategory: {} },
  },
  {
    name: 'agentFitGap',
    run: (c) => c.agentFitGap({ requirementsRaw: 'r1' }),
    req: 'POST /api/agent/fit-gap',
    body: { requirementsRaw: 'r1' },
    reply: { report: { runId: 'R' } },
  },
  {
    name: 'ocrAttachmentText',
    run: (c) => c.ocrAttachmentText('a/b c'),
    req: 'GET /api/attachment/text?id=a%2Fb%20c',
    reply: { state: 'done', text: 't' },
  },
  {
    name: 'compactChat',
    run: (c) => c.compactChat({ messages: [{ role: 'user', content: 'x' }], contextWindow: 1000 }),
    req: 'POST /api/chat/compact',
    body: { messages: [{ role: 'user', content: 'x' }], contextWindow: 1000 },
    reply: { messages: [], beforeTokens: 9, afterTokens: 3, budget: 1000, dropped: 1 },
  },
  {
    name: 'createBugReport normalises lists',
    run: (c) => c.createBugReport({ summary: 's' }),
    req: 'POST /api/bug-report',
    body: { summary: 's' },
    reply: { reportId: 'r', generatedAt: 'g', logs: null, stats: {} },
    result: { reportId: 'r', generatedAt: 'g', logs: [], stats: {}, redactions: [] },
  },

  // KBClient
  {
    name: 'kbState',
    run: (c) => c.kbState('sys:DEV'),
    req: 'GET /api/kb/state?scope=sys%3ADEV',
    reply: { ready: true },
  },
  {
    name: 'kbSync',
    run: (c) => c.kbSync({ scope: 's', systemIds: ['a'] }),
    req: 'POST /api/kb/sync',
    body: { scope: 's', systemIds: ['a'] },
    reply: { ready: false },
  },
  {
    name: 'kbQuery',
    run: (c) => c.kbQuery({ scope: 's', kind: 'objects' }),
    req: 'POST /api/kb/query',
    body: { scope: 's', kind: 'objects' },
    reply: { kind: 'objects', entities: [] },
  },
  {
    name: 'kbDocs',
    run: (c) => c.kbDocs('s'),
    req: 'GET /api/kb/docs?scope=s',
    reply: [{ kind: 'k', name: 'n' }],
  },
  {
    name: 'kbDoc',
    run: (c) => c.kbDoc('s', 'a b'),
    req: 'GET /api/kb/doc?scope=s&name=a%20b',
    reply: { kind: 'k', name: 'a b', content: 'c' },
  },
  {
    name: 'kbAgents',
    run: (c) => c.kbAgents('s'),
    req: 'GET /api/kb/agents?scope=s',
    reply: { scope: 's', ready: true },
  },

  // DocLibClient
  { name: 'doclibList', run: (c) => c.doclibList(), req: 'GET /api/doclib', reply: [{ id: 'd' }] },
  {
    name: 'doclibGet',
    run: (c) => c.doclibGet('d/1'),
    req: 'GET /api/doclib/item/d%2F1',
    reply: { id: 'd/1' },
  },
  {
    name: 'doclibGet preview',
    run: (c) => c.doclibGet('d1', true),
    req: 'GET /api/doclib/item/d1?preview=1',
    reply: { id: 'd1' },
  },
  {
    name: 'doclibDelete',
    run: (c) => c.doclibDelete('d1'),
    req: 'DELETE /api/doclib/item/d1',
    nothing: true,
  },
  {
    name: 'doclibSearch',
    run: (c) => c.doclibSearch('bapi', 5),
    req: 'POST /api/doclib/search',
    body: { query: 'bapi', limit: 5 },
    reply: { hits: [{ docId: 'd' }] },
    result: [{ docId: 'd' }],
  },
  {
    name: 'doclibSearch without hits',
    run: (c) => c.doclibSearch('q'),
    req: 'POST /api/doclib/search',
    body: { query: 'q' },
    reply: {},
    result: [],
  },
  {
    name: 'doclibStatus',
    run: (c) => c.doclibStatus(),
    req: 'GET /api/doclib/status',
    reply: { available: true },
  },

  // NotesClient
  {
    name: 'sessionNotes',
    run: (c) => c.sessionNotes('chat-1'),
    req: 'GET /api/session-notes?chatId=chat-1',
    reply: { notes: [{ name: 'n' }] },
    result: [{ name: 'n' }],
  },
  {
    name: 'sessionNotes without list',
    run: (c) => c.sessionNotes('c'),
    req: 'GET /api/session-notes?chatId=c',
    reply: {},
    result: [],
  },
  {
    name: 'sessionNote',
    run: (c) => c.sessionNote('c', 'n&m'),
    req: 'GET /api/session-note?chatId=c&name=n%26m',
    reply: { name: 'n&m', content: '' },
  },
  {
    name: 'deleteSessionNote',
    run: (c) => c.deleteSessionNote('c', 'n'),
    req: 'DELETE /api/session-note?chatId=c&name=n',
    nothing: true,
  },

  // ConnectorsClient
  {
    name: 'connectorsList',
    run: (c) => c.connectorsList(),
    req: 'GET /api/connectors',
    reply: [{ id: 'c' }],
  },
  {
    name: 'connectorsDetail',
    run: (c) => c.connectorsDetail('c1'),
    req: 'GET /api/connectors/detail?id=c1',
    reply: { id: 'c1', hasToken: false },
  },
  {
    name: 'connectorsTest',
    run: (c) => c.connectorsTest('c1'),
    req: 'POST /api/connectors/test',
    body: { id: 'c1' },
    reply: { ok: false, reason: 'down' },
  },
  {
    name: 'connectorsResources',
    run: (c) => c.connectorsResources('c1'),
    req: 'GET /api/connectors/resources?id=c1',
    reply: [{ id: 'r' }],
  },
  {
    name: 'connectorsResources with kind',
    run: (c) => c.connectorsResources('c1', 'page'),
    req: 'GET /api/connectors/resources?id=c1&kind=page',
    reply: [],
  },
  {
    name: 'connectorsResource',
    run: (c) => c.connectorsResource('c1', 'r/1'),
    req: 'GET /api/connectors/resource?id=c1&rid=r%2F1',
    reply: { id: 'r/1' },
  },
  {
    name: 'connectorsNormalize',
    run: (c) => c.connectorsNormalize('c1', 'r1'),
    req: 'POST /api/connectors/normalize',
    body: { id: 'c1', resourceId: 'r1' },
    reply: { title: 't' },
  },
  {
    name: 'connectorsOAuthStart',
    run: (c) => c.connectorsOAuthStart('c1'),
    req: 'POST /api/connectors/oauth/start',
    body: { id: 'c1' },
    reply: { authUrl: 'https://x', state: 's' },
  },
  {
    name: 'connectorsFolders not a list',
    run: (c) => c.connectorsFolders('c1'),
    req: 'GET /api/connectors/folders?id=c1',
    reply: { x: 1 },
    result: [],
  },

  // MindClient
  {
    name: 'mindGraph defaults',
    run: (c) => c.mindGraph({ focus: 'ZCL', hops: 2, minWeight: 0.5, limit: 10 }),
    req: 'GET /api/mind/graph?focus=ZCL&hops=2&min_weight=0.5&limit=10',
    reply: { focus: 'ZCL' },
    result: { focus: 'ZCL', nodes: [], links: [] },
  },
  {
    name: 'mindGraph bare',
    run: (c) => c.mindGraph({}),
    req: 'GET /api/mind/graph',
    reply: { nodes: [{ id: 'n' }], links: null },
    result: { nodes: [{ id: 'n' }], links: [] },
  },
  {
    name: 'summarizeMind',
    run: (c) => c.summarizeMind('chat 1'),
    req: 'POST /api/mind/summarize?session=chat%201',
    body: { session: 'chat 1', turns: [] },
    reply: { ok: false, error: 'no provider' },
  },
  {
    name: 'mindSessions',
    run: (c) => c.mindSessions(5),
    req: 'GET /api/mind/sessions?limit=5',
    reply: [{ id: 's' }],
  },
  {
    name: 'mindSessions bare',
    run: (c) => c.mindSessions(),
    req: 'GET /api/mind/sessions',
    reply: null,
    result: [],
  },
  {
    name: 'mindSessionDetail',
    run: (c) => c.mindSessionDetail('s/1'),
    req: 'GET /api/mind/sessions/s%2F1',
    reply: { id: 's/1' },
  },
  {
    name: 'mindEntities',
    run: (c) => c.mindEntities(3),
    req: 'GET /api/mind/entities?limit=3',
    reply: {},
    result: { nodes: [], links: [] },
  },
  {
    name: 'renameMindSession',
    run: (c) => c.renameMindSession('s1', 'T'),
    req: 'PATCH /api/mind/sessions/s1',
    body: { title: 'T' },
    nothing: true,
  },
  {
    name: 'deleteMindSession',
    run: (c) => c.deleteMindSession('s1'),
    req: 'DELETE /api/mind/sessions/s1',
    nothing: true,
  },
  {
    name: 'mindHealth',
    run: (c) => c.mindHealth(),
    req: 'GET /api/mind/health',
    reply: { brainWired: true },
  },
  {
    name: 'pinMindSession',
    run: (c) => c.pinMindSession('s1'),
    req: 'POST /api/mind/sessions/s1/pin',
    nothing: true,
  },
  {
    name: 'unpinMindSession',
    run: (c) => c.unpinMindSession('s1'),
    req: 'DELETE /api/mind/sessions/s1/pin',
    nothing: true,
  },
  { name: 'clearMind', run: (c) => c.clearMind(), req: 'DELETE /api/mind', nothing: true },

  // DebugClient
  {
    name: 'getLogs',
    run: (c) => c.getLogs({ level: 'warn', src: 'sidecar', since: 10, limit: 50 }),
    req: 'GET /api/logs?level=warn&src=sidecar&since=10&limit=50',
    reply: { entries: null, count: 0 },
    result: { entries: [], count: 0 },
  },
  {
    name: 'postLogs',
    run: (c) => c.postLogs([{ id: 'l', ts: 1, level: 'info', src: 'frontend', msg: 'm' }]),
    req: 'POST /api/logs',
    body: { entries: [{ id: 'l', ts: 1, level: 'info', src: 'frontend', msg: 'm' }] },
    nothing: true,
  },
  {
    name: 'getLoginLog',
    run: (c) => c.getLoginLog(),
    req: 'GET /api/systems/login-log',
    reply: { path: '/p', sizeBytes: 3, tail: 'abc' },
  },

  // ProjectClient
  {
    name: 'listProjects',
    run: (c) => c.listProjects(),
    req: 'GET /api/project/list',
    reply: { projects: [] },
  },
  {
    name: 'createProject',
    run: (c) => c.createProject({ name: 'P' }),
    req: 'POST /api/project/create',
    body: { name: 'P' },
    reply: { id: 'p' },
  },
  {
    name: 'getProjectSpec',
    run: (c) => c.getProjectSpec('p 1'),
    req: 'GET /api/project/spec?projectId=p%201',
    reply: { content: '' },
  },
  {
    name: 'saveProjectSpec',
    run: (c) => c.saveProjectSpec({ projectId: 'p', content: '#' }),
    req: 'PUT /api/project/spec',
    body: { projectId: 'p', content: '#' },
    reply: { content: '#' },
  },
  {
    name: 'listProjectFiles',
    run: (c) => c.listProjectFiles('p'),
    req: 'GET /api/project/files?projectId=p',
    reply: { files: [] },
  },
  {
    name: 'readProjectFile',
    run: (c) => c.readProjectFile('p', 'src/a b.abap'),
    req: 'GET /api/project/file?projectId=p&path=src%2Fa%20b.abap',
    reply: { content: 'x' },
  },
  {
    name: 'saveProjectFile',
    run: (c) => c.saveProjectFile({ projectId: 'p', path: 'src/x', content: 'y' }),
    req: 'PUT /api/project/file',
    body: { projectId: 'p', path: 'src/x', content: 'y' },
    reply: { path: 'src/x' },
  },
  {
    name: 'revealProject',
    run: (c) => c.revealProject('p'),
    req: 'POST /api/project/reveal',
    body: { projectId: 'p' },
    nothing: true,
  },
  {
    name: 'getActiveProject',
    run: (c) => c.getActiveProject('chat-1'),
    req: 'GET /api/project/active?chatId=chat-1',
    reply: { chatId: 'chat-1' },
  },
  {
    name: 'setActiveProject',
    run: (c) => c.setActiveProject({ chatId: 'c', projectId: '' }),
    req: 'PUT /api/project/active',
    body: { chatId: 'c', projectId: '' },
    reply: { chatId: 'c' },
  },

  // BriefClient
  {
    name: 'startBrief',
    run: (c) => c.startBrief({ projectId: 'p' }),
    req: 'POST /api/build-briefs/start',
    body: { projectId: 'p' },
    reply: brief,
  },
  {
    name: 'getBriefState',
    run: (c) => c.getBriefState('p'),
    req: 'GET /api/build-briefs/state?projectId=p',
    reply: brief,
  },
  {
    name: 'askBriefQuestions',
    run: (c) => c.askBriefQuestions({ projectId: 'p', questions: [{ category: 'c', text: 't' }] }),
    req: 'POST /api/build-briefs/ask',
    body: { projectId: 'p', questions: [{ category: 'c', text: 't' }] },
    reply: brief,
  },
  {
    name: 'answerBriefQuestion',
    run: (c) => c.answerBriefQuestion({ projectId: 'p', questionId: 'q-1', answer: 'a' }),
    req: 'POST /api/build-briefs/answer',
    body: { projectId: 'p', questionId: 'q-1', answer: 'a' },
    reply: brief,
  },
  {
    name: 'updateBriefRequirements',
    run: (c) => c.updateBriefRequirements({ projectId: 'p', requirements: [] }),
    req: 'POST /api/build-briefs/requirements',
    body: { projectId: 'p', requirements: [] },
    reply: brief,
  },
  {
    name: 'recordBriefEvidence',
    run: (c) => c.recordBriefEvidence({ projectId: 'p', evidence: [] }),
    req: 'POST /api/build-briefs/evidence',
    body: { projectId: 'p', evidence: [] },
    reply: brief,
  },
  {
    name: 'generateBriefDesign',
    run: (c) => c.generateBriefDesign({ projectId: 'p', risks: ['r'] }),
    req: 'POST /api/build-briefs/design',
    body: { projectId: 'p', risks: ['r'] },
    reply: brief,
  },
  {
    name: 'planBriefObjects',
    run: (c) => c.planBriefObjects({ projectId: 'p', objects: [] }),
    req: 'POST /api/build-briefs/object-plan',
    body: { projectId: 'p', objects: [] },
    reply: brief,
  },
  {
    name: 'recordBriefGeneratedFiles',
    run: (c) => c.recordBriefGeneratedFiles({ projectId: 'p', files: [{ path: 'a', bytes: 2 }] }),
    req: 'POST /api/build-briefs/generated-files',
    body: { projectId: 'p', files: [{ path: 'a', bytes: 2 }] },
    reply: brief,
  },
  {
    name: 'recordBriefValidation',
    run: (c) => c.recordBriefValidation({ projectId: 'p', results: [{ gate: 'g', status: 'ok' }] }),
    req: 'POST /api/build-briefs/validation',
    body: { projectId: 'p', results: [{ gate: 'g', status: 'ok' }] },
    reply: brief,
  },
  {
    name: 'recordBriefRepair',
    run: (c) => c.recordBriefRepair({ projectId: 'p', status: 'fixed' }),
    req: 'POST /api/build-briefs/repair',
    body: { projectId: 'p', status: 'fixed' },
    reply: brief,
  },
  {
    name: 'stageBriefMemory',
    run: (c) => c.stageBriefMemory({ projectId: 'p', candidates: [] }),
    req: 'POST /api/build-briefs/memory',
    body: { projectId: 'p', candidates: [] },
    reply: brief,
  },
  {
    name: 'generateBriefManifest',
    run: (c) => c.generateBriefManifest('p'),
    req: 'POST /api/build-briefs/manifest',
    body: { projectId: 'p' },
    reply: brief,
  },
  {
    name: 'advanceBriefPhase',
    run: (c) => c.advanceBriefPhase('p'),
    req: 'POST /api/build-briefs/advance',
    body: { projectId: 'p' },
    reply: brief,
  },
  {
    name: 'renderBriefSpec',
    run: (c) => c.renderBriefSpec('p'),
    req: 'POST /api/build-briefs/render',
    body: { projectId: 'p' },
    reply: { content: '# B' },
  },

  // DashboardClient
  {
    name: 'listDashboards',
    run: (c) => c.listDashboards(),
    req: 'GET /api/dashboards',
    reply: { dashboards: null },
    result: { dashboards: [] },
  },
  {
    name: 'getDashboardHTML',
    run: (c) => c.getDashboardHTML('d 1'),
    req: 'GET /api/dashboards/html?id=d%201',
    reply: { html: '<p>' },
  },
  {
    name: 'saveDashboard',
    run: (c) => c.saveDashboard({ name: 'N', html: '<p>' }),
    req: 'POST /api/dashboards',
    body: { name: 'N', html: '<p>' },
    reply: { id: 'd', name: 'N' },
  },
  {
    name: 'deleteDashboard',
    run: (c) => c.deleteDashboard('d1'),
    req: 'DELETE /api/dashboards?id=d1',
    nothing: true,
  },
  {
    name: 'listFlows not a list',
    run: (c) => c.listFlows(),
    req: 'GET /api/flows',
    reply: null,
    result: [],
  },
  {
    name: 'registerFlow echoes the bridge id',
    run: (c) => c.registerFlow(flowDef),
    req: 'POST /api/flows',
    body: flowDef,
    reply: { id: 'f-srv' },
    result: { ok: true, id: 'f-srv' },
  },
  {
    name: 'registerFlow falls back to the definition id',
    run: (c) => c.registerFlow(flowDef),
    req: 'POST /api/flows',
    body: flowDef,
    reply: {},
    result: { ok: true, id: 'f1' },
  },
  {
    name: 'runFlow by id',
    run: (c) => c.runFlow('f1', 'ws 1'),
    req: 'POST /api/flows/run?id=f1&workspace=ws%201',
    reply: { runId: 'r' },
  },
  {
    name: 'runFlow draft',
    run: (c) => c.runFlow('f1', 'ws', flowDef),
    req: 'POST /api/flows/run',
    body: flowDef,
    reply: { runId: 'r' },
  },
  {
    name: 'flowHistory',
    run: (c) => c.flowHistory('f1'),
    req: 'GET /api/flows/runs?id=f1',
    reply: { runs: [] },
    result: [],
  },

  // CodingRunClient
  {
    name: 'createCodingRun',
    run: (c) => c.createCodingRun('p'),
    req: 'POST /api/coding-runs',
    body: { projectId: 'p' },
    reply: view,
  },
  {
    name: 'createCodingRun with override',
    run: (c) =>
      c.createCodingRun('p', 'spec-first', {
        override: true,
        overrideReason: 'demo',
        verifyMode: 'strict',
      }),
    req: 'POST /api/coding-runs',
    body: {
      projectId: 'p',
      mode: 'spec-first',
      override: true,
      overrideReason: 'demo',
      verifyMode: 'strict',
    },
    reply: view,
  },
  {
    name: 'getCodingRun',
    run: (c) => c.getCodingRun('r 1'),
    req: 'GET /api/coding-runs/r%201',
    reply: view,
  },
  {
    name: 'approveCodingRun',
    run: (c) => c.approveCodingRun('r1', { requestId: 'q', digest: 'd' }),
    req: 'POST /api/coding-runs/r1/approve',
    body: { requestId: 'q', digest: 'd' },
    reply: view,
  },
  {
    name: 'respondCodingRun',
    run: (c) => c.respondCodingRun('r1', { text: 'yes' }),
    req: 'POST /api/coding-runs/r1/respond',
    body: { text: 'yes' },
    reply: view,
  },
  {
    name: 'pauseCodingRun',
    run: (c) => c.pauseCodingRun('r1'),
    req: 'POST /api/coding-runs/r1/pause',
    body: {},
    reply: view,
  },
  {
    name: 'resumeCodingRun',
    run: (c) => c.resumeCodingRun('r1'),
    req: 'POST /api/coding-runs/r1/resume',
    body: {},
    reply: view,
  },
  {
    name: 'cancelCodingRun',
    run: (c) => c.cancelCodingRun('r1'),
    req: 'POST /api/coding-runs/r1/cancel',
    body: {},
    reply: view,
  },
  {
    name: 'restartCodingRun',
    run: (c) => c.restartCodingRun('r1', 'ann'),
    req: 'POST /api/coding-runs/r1/restart',
    body: { actor: 'ann' },
    reply: view,
  },
  {
    name: 'forceStopCodingRun',
    run: (c) => c.forceStopCodingRun('r1'),
    req: 'POST /api/coding-runs/r1/force-stop',
    body: {},
    reply: view,
  },
  {
    name: 'deleteCodingRun',
    run: (c) => c.deleteCodingRun('r1'),
    req: 'DELETE /api/coding-runs/r1',
    reply: {},
    result: { deleted: 'r1' },
  },
  {
    name: 'bulkDeleteCodingRuns',
    run: (c) => c.bulkDeleteCodingRuns(['a', 'b']),
    req: 'POST /api/coding-runs/bulk-delete',
    body: { runIds: ['a', 'b'] },
    reply: { deleted: ['a'], failed: [{ runId: 'b', error: 'busy' }] },
  },
  {
    name: 'promoteCodingRun',
    run: (c) => c.promoteCodingRun('r1'),
    req: 'POST /api/coding-runs/r1/promote',
    body: {},
    reply: view,
  },
  {
    name: 'listCodingRuns newest first',
    run: (c) => c.listCodingRuns(),
    req: 'GET /api/coding-runs',
    reply: [
      { runId: 'old', updatedAt: '2026-01-01T00:00:00Z' },
      { runId: 'none' },
      { runId: 'new', updatedAt: '2026-03-01T00:00:00Z' },
    ],
    result: [
      { runId: 'new', updatedAt: '2026-03-01T00:00:00Z' },
      { runId: 'old', updatedAt: '2026-01-01T00:00:00Z' },
      { runId: 'none' },
    ],
  },

  // ProcessTriageClient
  {
    name: 'processtriage',
    run: (c) => c.processtriage({ module: 'MM', documentNumber: '45' }),
    req: 'POST /api/processtriage',
    body: { module: 'MM', documentNumber: '45' },
    reply: { html: '<p>' },
  },
];

describe('operations reach the bridge and answer its reply', () => {
  it.each(rows)('$name', async (row) => {
    const [method, url] = row.req.split(' ') as [string, string];
    const path = url.split('?')[0] as string;
    bridge.route(`${method} ${path}`, json(row.reply ?? {}));
    const before = bridge.log.length;

    const result = await row.run(client);

    const sent = bridge.log.slice(before);
    expect(sent).toHaveLength(1);
    expect(`${sent[0]?.method} ${sent[0]?.url}`).toBe(row.req);
    expect(sent[0]?.json).toEqual(row.body);
    if (row.body !== undefined) expect(sent[0]?.headers['content-type']).toBe('application/json');
    if (row.nothing) expect(result).toBeUndefined();
    else expect(result).toEqual(row.result ?? row.reply ?? {});
  });
});

describe('uploads', () => {
  it.each([
    [
      'uploadFile',
      '/api/upload',
      (c: Client, f: File) => c.uploadFile(f),
      { attachment: { id: 'a1', name: 'n.txt' } },
      { id: 'a1', name: 'n.txt' },
    ],
    [
      'doclibUpload',
      '/api/doclib',
      (c: Client, f: File) => c.doclibUpload(f),
      { id: 'd1', name: 'n.txt' },
      { id: 'd1', name: 'n.txt' },
    ],
  ] as const)(
    '%s sends one multipart field "file" with name and type',
    async (_n, path, run, reply, result) => {
      bridge.route(`POST ${path}`, json(reply));
      const before = bridge.log.length;
      const file = new File(['héllo'], 'n.txt', { type: 'text/plain' });
      await expect(run(client, file)).resolves.toEqual(result);
      const req = bridge.log[before];
      expect(req?.headers['content-type']).toMatch(/^multipart\/form-data; boundary=/);
      expect(req?.text).toContain('name="file"; filename="n.txt"');
      expect(req?.text).toContain('Content-Type: text/plain');
      expect(req?.text).toContain('héllo');
    },
  );

  it.each([
    ['no attachment', json({})],
    ['a null body', json(null)],
    ['a nameless attachment', json({ attachment: { id: 'a1' } })],
    ['an attachment that is not an object', json({ attachment: 'a1' })],
    [
      'a body that is not JSON',
      (_q: unknown, res: Parameters<typeof sendText>[0]) => sendText(res, 200, 'not json'),
    ],
  ] as const)('uploadFile refuses a 2xx answer with %s', async (_n, handler) => {
    bridge.route('POST /api/upload', handler as Parameters<typeof bridge.route>[1]);
    await expect(client.uploadFile(new File(['x'], 'x'))).rejects.toThrow(
      'upload: invalid response',
    );
  });

  it('postLogs sends nothing for an empty list', async () => {
    const before = bridge.log.length;
    await client.postLogs([]);
    expect(bridge.log.length).toBe(before);
  });
});

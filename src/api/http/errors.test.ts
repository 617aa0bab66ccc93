// @vitest-environment node
import { createServer } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Client } from '../client';
import {
  BridgeHttpError,
  BriefError,
  ConnectorsError,
  DashboardError,
  FlowError,
  isTransportError,
  KBError,
  MindError,
  ProjectError,
  TransportError,
} from '../errors';
import { HttpBridgeClient } from './index';
import { json, LoopbackBridge, sendJSON, sendText } from '../testing/loopbackBridge';

let bridge: LoopbackBridge;
let client: Client;
/** A client whose bridge is not listening: every request fails before any answer. */
let unreachable: Client;

async function closedPort(): Promise<number> {
  const srv = createServer();
  await new Promise<void>((r) => srv.listen(0, '127.0.0.1', () => r()));
  const { port } = srv.address() as { port: number };
  await new Promise<void>((r) => srv.close(() => r()));
  return port;
}

beforeAll(async () => {
  bridge = await LoopbackBridge.start();
  client = new HttpBridgeClient({ base: bridge.url });
  unreachable = new HttpBridgeClient({ base: `http://127.0.0.1:${await closedPort()}` });
});
afterAll(() => bridge.close());

type Cls = new (m: string, s: number) => Error;
/** [operation, run, route, label, uses the bridge's error text, error class] */
type ErrRow = [string, (c: Client) => Promise<unknown>, string, string, boolean, Cls];

const rows: ErrRow[] = [
  ['getState', (c) => c.getState(), 'GET /api/state', 'state', false, BridgeHttpError],
  ['getPersonas', (c) => c.getPersonas(), 'GET /api/personas', 'personas', false, BridgeHttpError],
  ['getTools', (c) => c.getTools('s'), 'GET /api/tools', 'tools', false, BridgeHttpError],
  ['getSystems', (c) => c.getSystems(), 'GET /api/systems', 'systems', false, BridgeHttpError],
  [
    'getSystemsStatus',
    (c) => c.getSystemsStatus(),
    'GET /api/systems/status',
    'systems status',
    false,
    BridgeHttpError,
  ],
  [
    'setPersona',
    (c) => c.setPersona('p'),
    'POST /api/persona',
    'switch persona',
    true,
    BridgeHttpError,
  ],
  ['getSettings', (c) => c.getSettings(), 'GET /api/settings', 'settings', false, BridgeHttpError],
  [
    'saveSettings',
    (c) => c.saveSettings({ providers: [] }),
    'PUT /api/settings',
    'save settings',
    false,
    BridgeHttpError,
  ],
  [
    'probeReadiness',
    (c) => c.probeReadiness(),
    'POST /api/readiness/probe',
    'readiness',
    false,
    BridgeHttpError,
  ],
  [
    'listPKCS11Tokens',
    (c) => c.listPKCS11Tokens('m'),
    'POST /api/settings/pkcs11/tokens',
    'pkcs11 tokens',
    true,
    BridgeHttpError,
  ],
  [
    'detectPKCS11Module',
    (c) => c.detectPKCS11Module(),
    'POST /api/settings/pkcs11/module/detect',
    'pkcs11 module detect',
    false,
    BridgeHttpError,
  ],
  ['getChats', (c) => c.getChats(), 'GET /api/chats', 'chats', false, BridgeHttpError],
  [
    'saveChats',
    (c) => c.saveChats({ workspaces: [], activeChatId: '', activeWorkspaceId: '' }),
    'PUT /api/chats',
    'save chats',
    false,
    BridgeHttpError,
  ],
  [
    'listModels',
    (c) => c.listModels({ baseUrl: '', model: '' }),
    'POST /api/settings/llm-models',
    'llm-models',
    false,
    BridgeHttpError,
  ],
  [
    'modelsInstalled',
    (c) => c.modelsInstalled(),
    'GET /api/models/installed',
    'models installed',
    false,
    BridgeHttpError,
  ],
  [
    'modelDelete',
    (c) => c.modelDelete('r'),
    'POST /api/models/delete',
    'model delete',
    true,
    BridgeHttpError,
  ],
  [
    'ollamaRuntimeState',
    (c) => c.ollamaRuntimeState(),
    'GET /api/ollama-runtime/state',
    'runtime state',
    false,
    BridgeHttpError,
  ],
  [
    'uninstallOllamaRuntime',
    (c) => c.uninstallOllamaRuntime(),
    'POST /api/ollama-runtime/uninstall',
    'runtime uninstall',
    true,
    BridgeHttpError,
  ],
  [
    'installOllamaRuntime',
    (c) => c.installOllamaRuntime(() => undefined),
    'POST /api/ollama-runtime/install',
    'runtime install',
    true,
    BridgeHttpError,
  ],
  [
    'setActiveLocalLlm',
    (c) => c.setActiveLocalLlm('r'),
    'PUT /api/local-llm',
    'set local llm',
    true,
    BridgeHttpError,
  ],
  ['getSkills', (c) => c.getSkills(), 'GET /api/skills', 'skills', false, BridgeHttpError],
  ['getAgents', (c) => c.getAgents(), 'GET /api/agents', 'agents', false, BridgeHttpError],
  [
    'agentFitGap',
    (c) => c.agentFitGap({ requirementsRaw: '' }),
    'POST /api/agent/fit-gap',
    'agent fit-gap',
    true,
    BridgeHttpError,
  ],
  [
    'uploadFile',
    (c) => c.uploadFile(new File(['x'], 'x')),
    'POST /api/upload',
    'upload',
    false,
    BridgeHttpError,
  ],
  [
    'ocrAttachmentText',
    (c) => c.ocrAttachmentText('a'),
    'GET /api/attachment/text',
    'attachment text',
    false,
    BridgeHttpError,
  ],
  [
    'compactChat',
    (c) => c.compactChat({ messages: [] }),
    'POST /api/chat/compact',
    'compact',
    true,
    BridgeHttpError,
  ],
  [
    'createBugReport',
    (c) => c.createBugReport({}),
    'POST /api/bug-report',
    'bug report',
    false,
    BridgeHttpError,
  ],
  ['kbState', (c) => c.kbState('s'), 'GET /api/kb/state', 'kb state', true, KBError],
  ['kbSync', (c) => c.kbSync({ scope: 's' }), 'POST /api/kb/sync', 'kb sync', true, KBError],
  [
    'kbQuery',
    (c) => c.kbQuery({ scope: 's', kind: 'k' }),
    'POST /api/kb/query',
    'kb query',
    true,
    KBError,
  ],
  ['kbDocs', (c) => c.kbDocs('s'), 'GET /api/kb/docs', 'kb docs', false, KBError],
  ['kbDoc', (c) => c.kbDoc('s', 'n'), 'GET /api/kb/doc', 'kb doc', false, KBError],
  ['kbAgents', (c) => c.kbAgents('s'), 'GET /api/kb/agents', 'kb agents', false, KBError],
  ['doclibList', (c) => c.doclibList(), 'GET /api/doclib', 'doclib list', false, KBError],
  [
    'doclibUpload',
    (c) => c.doclibUpload(new File(['x'], 'x')),
    'POST /api/doclib',
    'doclib upload',
    false,
    KBError,
  ],
  ['doclibGet', (c) => c.doclibGet('d'), 'GET /api/doclib/item/d', 'doclib get', false, KBError],
  [
    'doclibDelete',
    (c) => c.doclibDelete('d'),
    'DELETE /api/doclib/item/d',
    'doclib delete',
    false,
    KBError,
  ],
  [
    'doclibSearch',
    (c) => c.doclibSearch('q'),
    'POST /api/doclib/search',
    'doclib search',
    false,
    KBError,
  ],
  [
    'doclibStatus',
    (c) => c.doclibStatus(),
    'GET /api/doclib/status',
    'doclib status',
    false,
    KBError,
  ],
  [
    'sessionNotes',
    (c) => c.sessionNotes('c'),
    'GET /api/session-notes',
    'session notes',
    false,
    KBError,
  ],
  [
    'sessionNote',
    (c) => c.sessionNote('c', 'n'),
    'GET /api/session-note',
    'session note',
    false,
    KBError,
  ],
  [
    'deleteSessionNote',
    (c) => c.deleteSessionNote('c', 'n'),
    'DELETE /api/session-note',
    'delete session note',
    false,
    KBError,
  ],
  [
    'connectorsList',
    (c) => c.connectorsList(),
    'GET /api/connectors',
    'connectors',
    true,
    ConnectorsError,
  ],
  [
    'connectorsDetail',
    (c) => c.connectorsDetail('i'),
    'GET /api/connectors/detail',
    'connectors detail',
    true,
    ConnectorsError,
  ],
  [
    'connectorsTest',
    (c) => c.connectorsTest('i'),
    'POST /api/connectors/test',
    'connectors test',
    true,
    ConnectorsError,
  ],
  [
    'connectorsResources',
    (c) => c.connectorsResources('i'),
    'GET /api/connectors/resources',
    'connectors resources',
    true,
    ConnectorsError,
  ],
  [
    'connectorsResource',
    (c) => c.connectorsResource('i', 'r'),
    'GET /api/connectors/resource',
    'connectors resource',
    true,
    ConnectorsError,
  ],
  [
    'connectorsNormalize',
    (c) => c.connectorsNormalize('i', 'r'),
    'POST /api/connectors/normalize',
    'connectors normalize',
    true,
    ConnectorsError,
  ],
  [
    'connectorsOAuthStart',
    (c) => c.connectorsOAuthStart('i'),
    'POST /api/connectors/oauth/start',
    'connectors oauth start',
    true,
    ConnectorsError,
  ],
  [
    'connectorsFolders',
    (c) => c.connectorsFolders('i'),
    'GET /api/connectors/folders',
    'connectors folders',
    true,
    ConnectorsError,
  ],
  ['mindGraph', (c) => c.mindGraph({}), 'GET /api/mind/graph', 'mind graph', true, MindError],
  [
    'summarizeMind',
    (c) => c.summarizeMind('s'),
    'POST /api/mind/summarize',
    'summarize',
    true,
    MindError,
  ],
  [
    'mindSessions',
    (c) => c.mindSessions(),
    'GET /api/mind/sessions',
    'mind sessions',
    true,
    MindError,
  ],
  [
    'mindSessionDetail',
    (c) => c.mindSessionDetail('s'),
    'GET /api/mind/sessions/s',
    'mind session',
    true,
    MindError,
  ],
  [
    'mindEntities',
    (c) => c.mindEntities(),
    'GET /api/mind/entities',
    'mind entities',
    true,
    MindError,
  ],
  [
    'renameMindSession',
    (c) => c.renameMindSession('s', 't'),
    'PATCH /api/mind/sessions/s',
    'rename',
    true,
    MindError,
  ],
  [
    'deleteMindSession',
    (c) => c.deleteMindSession('s'),
    'DELETE /api/mind/sessions/s',
    'delete',
    true,
    MindError,
  ],
  ['mindHealth', (c) => c.mindHealth(), 'GET /api/mind/health', 'health', true, MindError],
  [
    'pinMindSession',
    (c) => c.pinMindSession('s'),
    'POST /api/mind/sessions/s/pin',
    'pin',
    true,
    MindError,
  ],
  [
    'unpinMindSession',
    (c) => c.unpinMindSession('s'),
    'DELETE /api/mind/sessions/s/pin',
    'unpin',
    true,
    MindError,
  ],
  ['clearMind', (c) => c.clearMind(), 'DELETE /api/mind', 'clear', true, MindError],
  ['getLogs', (c) => c.getLogs(), 'GET /api/logs', 'logs', false, BridgeHttpError],
  [
    'getLoginLog',
    (c) => c.getLoginLog(),
    'GET /api/systems/login-log',
    'login-log',
    false,
    BridgeHttpError,
  ],
  [
    'listProjects',
    (c) => c.listProjects(),
    'GET /api/project/list',
    'project list',
    false,
    ProjectError,
  ],
  [
    'createProject',
    (c) => c.createProject({ name: 'n' }),
    'POST /api/project/create',
    'project create',
    true,
    ProjectError,
  ],
  [
    'getProjectSpec',
    (c) => c.getProjectSpec('p'),
    'GET /api/project/spec',
    'project spec',
    true,
    ProjectError,
  ],
  [
    'saveProjectSpec',
    (c) => c.saveProjectSpec({ projectId: 'p', content: '' }),
    'PUT /api/project/spec',
    'project spec save',
    true,
    ProjectError,
  ],
  [
    'listProjectFiles',
    (c) => c.listProjectFiles('p'),
    'GET /api/project/files',
    'project files',
    true,
    ProjectError,
  ],
  [
    'readProjectFile',
    (c) => c.readProjectFile('p', 'f'),
    'GET /api/project/file',
    'project file',
    true,
    ProjectError,
  ],
  [
    'saveProjectFile',
    (c) => c.saveProjectFile({ projectId: 'p', path: 'f', content: '' }),
    'PUT /api/project/file',
    'project file save',
    true,
    ProjectError,
  ],
  [
    'revealProject',
    (c) => c.revealProject('p'),
    'POST /api/project/reveal',
    'project reveal',
    true,
    ProjectError,
  ],
  [
    'getActiveProject',
    (c) => c.getActiveProject('c'),
    'GET /api/project/active',
    'project active',
    false,
    ProjectError,
  ],
  [
    'setActiveProject',
    (c) => c.setActiveProject({ chatId: 'c' }),
    'PUT /api/project/active',
    'project active',
    true,
    ProjectError,
  ],
  [
    'startBrief',
    (c) => c.startBrief({ projectId: 'p' }),
    'POST /api/build-briefs/start',
    'brief start',
    true,
    BriefError,
  ],
  [
    'getBriefState',
    (c) => c.getBriefState('p'),
    'GET /api/build-briefs/state',
    'brief state',
    true,
    BriefError,
  ],
  [
    'askBriefQuestions',
    (c) => c.askBriefQuestions({ projectId: 'p', questions: [] }),
    'POST /api/build-briefs/ask',
    'brief ask',
    true,
    BriefError,
  ],
  [
    'answerBriefQuestion',
    (c) => c.answerBriefQuestion({ projectId: 'p', questionId: 'q', answer: '' }),
    'POST /api/build-briefs/answer',
    'brief answer',
    true,
    BriefError,
  ],
  [
    'updateBriefRequirements',
    (c) => c.updateBriefRequirements({ projectId: 'p', requirements: [] }),
    'POST /api/build-briefs/requirements',
    'brief requirements',
    true,
    BriefError,
  ],
  [
    'recordBriefEvidence',
    (c) => c.recordBriefEvidence({ projectId: 'p', evidence: [] }),
    'POST /api/build-briefs/evidence',
    'brief evidence',
    true,
    BriefError,
  ],
  [
    'generateBriefDesign',
    (c) => c.generateBriefDesign({ projectId: 'p' }),
    'POST /api/build-briefs/design',
    'brief design',
    true,
    BriefError,
  ],
  [
    'planBriefObjects',
    (c) => c.planBriefObjects({ projectId: 'p', objects: [] }),
    'POST /api/build-briefs/object-plan',
    'brief object-plan',
    true,
    BriefError,
  ],
  [
    'recordBriefGeneratedFiles',
    (c) => c.recordBriefGeneratedFiles({ projectId: 'p', files: [] }),
    'POST /api/build-briefs/generated-files',
    'brief generated-files',
    true,
    BriefError,
  ],
  [
    'recordBriefValidation',
    (c) => c.recordBriefValidation({ projectId: 'p', results: [] }),
    'POST /api/build-briefs/validation',
    'brief validation',
    true,
    BriefError,
  ],
  [
    'recordBriefRepair',
    (c) => c.recordBriefRepair({ projectId: 'p', status: 's' }),
    'POST /api/build-briefs/repair',
    'brief repair',
    true,
    BriefError,
  ],
  [
    'stageBriefMemory',
    (c) => c.stageBriefMemory({ projectId: 'p', candidates: [] }),
    'POST /api/build-briefs/memory',
    'brief memory',
    true,
    BriefError,
  ],
  [
    'generateBriefManifest',
    (c) => c.generateBriefManifest('p'),
    'POST /api/build-briefs/manifest',
    'brief manifest',
    true,
    BriefError,
  ],
  [
    'advanceBriefPhase',
    (c) => c.advanceBriefPhase('p'),
    'POST /api/build-briefs/advance',
    'brief advance',
    true,
    BriefError,
  ],
  [
    'renderBriefSpec',
    (c) => c.renderBriefSpec('p'),
    'POST /api/build-briefs/render',
    'brief render',
    true,
    BriefError,
  ],
  [
    'listDashboards',
    (c) => c.listDashboards(),
    'GET /api/dashboards',
    'dashboard list',
    false,
    DashboardError,
  ],
  [
    'getDashboardHTML',
    (c) => c.getDashboardHTML('d'),
    'GET /api/dashboards/html',
    'dashboard html',
    true,
    DashboardError,
  ],
  [
    'saveDashboard',
    (c) => c.saveDashboard({ name: 'n' }),
    'POST /api/dashboards',
    'dashboard save',
    true,
    DashboardError,
  ],
  [
    'deleteDashboard',
    (c) => c.deleteDashboard('d'),
    'DELETE /api/dashboards',
    'dashboard delete',
    true,
    DashboardError,
  ],
  ['listFlows', (c) => c.listFlows(), 'GET /api/flows', 'flow list', true, FlowError],
  [
    'registerFlow',
    (c) => c.registerFlow({ id: 'f', name: 'f', version: 1, nodes: [], edges: [] }),
    'POST /api/flows',
    'flow register',
    true,
    FlowError,
  ],
  ['runFlow', (c) => c.runFlow('f'), 'POST /api/flows/run', 'flow run', true, FlowError],
  [
    'flowHistory',
    (c) => c.flowHistory('f'),
    'GET /api/flows/runs',
    'flow history',
    true,
    FlowError,
  ],
  [
    'createCodingRun',
    (c) => c.createCodingRun('p'),
    'POST /api/coding-runs',
    'coding run create',
    true,
    BridgeHttpError,
  ],
  [
    'getCodingRun',
    (c) => c.getCodingRun('r'),
    'GET /api/coding-runs/r',
    'coding run get',
    true,
    BridgeHttpError,
  ],
  [
    'approveCodingRun',
    (c) => c.approveCodingRun('r', { requestId: 'q' }),
    'POST /api/coding-runs/r/approve',
    'coding run control',
    true,
    BridgeHttpError,
  ],
  [
    'respondCodingRun',
    (c) => c.respondCodingRun('r', {}),
    'POST /api/coding-runs/r/respond',
    'coding run control',
    true,
    BridgeHttpError,
  ],
  [
    'pauseCodingRun',
    (c) => c.pauseCodingRun('r'),
    'POST /api/coding-runs/r/pause',
    'coding run control',
    true,
    BridgeHttpError,
  ],
  [
    'resumeCodingRun',
    (c) => c.resumeCodingRun('r'),
    'POST /api/coding-runs/r/resume',
    'coding run control',
    true,
    BridgeHttpError,
  ],
  [
    'cancelCodingRun',
    (c) => c.cancelCodingRun('r'),
    'POST /api/coding-runs/r/cancel',
    'coding run control',
    true,
    BridgeHttpError,
  ],
  [
    'restartCodingRun',
    (c) => c.restartCodingRun('r'),
    'POST /api/coding-runs/r/restart',
    'coding run control',
    true,
    BridgeHttpError,
  ],
  [
    'forceStopCodingRun',
    (c) => c.forceStopCodingRun('r'),
    'POST /api/coding-runs/r/force-stop',
    'coding run control',
    true,
    BridgeHttpError,
  ],
  [
    'promoteCodingRun',
    (c) => c.promoteCodingRun('r'),
    'POST /api/coding-runs/r/promote',
    'coding run control',
    true,
    BridgeHttpError,
  ],
  [
    'deleteCodingRun',
    (c) => c.deleteCodingRun('r'),
    'DELETE /api/coding-runs/r',
    'coding run delete',
    true,
    BridgeHttpError,
  ],
  [
    'bulkDeleteCodingRuns',
    (c) => c.bulkDeleteCodingRuns([]),
    'POST /api/coding-runs/bulk-delete',
    'coding run bulk-delete',
    true,
    BridgeHttpError,
  ],
  [
    'listCodingRuns',
    (c) => c.listCodingRuns(),
    'GET /api/coding-runs',
    'coding run list',
    false,
    BridgeHttpError,
  ],
  [
    'processtriage',
    (c) => c.processtriage({}),
    'POST /api/processtriage',
    'process triage',
    true,
    BridgeHttpError,
  ],
];

async function rejection(p: Promise<unknown>): Promise<Error & { status?: number }> {
  try {
    await p;
  } catch (err) {
    return err as Error & { status?: number };
  }
  throw new Error('expected a rejection');
}

describe('a non-2xx answer', () => {
  it.each(rows)('%s fails with its rule', async (_name, run, route, label, bridgeText, Cls) => {
    bridge.route(route, json({ error: 'bridge says no' }, 502));
    const withText = await rejection(run(client));
    expect(withText).toBeInstanceOf(Cls);
    expect(withText.message).toBe(bridgeText ? 'bridge says no' : `${label}: 502`);
    expect(withText.status).toBe(502);

    // Without error text (empty, non-JSON or blank), every operation falls back to its label.
    bridge.route(route, (_q, res) => sendText(res, 500, '<html>oops</html>', 'text/html'));
    const without = await rejection(run(client));
    expect(without).toBeInstanceOf(Cls);
    expect(without.message).toBe(`${label}: 500`);
    bridge.route(route, json({ error: '  ' }, 400));
    expect((await rejection(run(client))).message).toBe(`${label}: 400`);
  });

  it('connectors list reads use the generic label when the error body is a list', async () => {
    for (const [route, run] of [
      ['GET /api/connectors/resources', (c: Client) => c.connectorsResources('i')],
      ['GET /api/connectors/folders', (c: Client) => c.connectorsFolders('i')],
    ] as const) {
      bridge.route(route, json(['x'], 503));
      const err = await rejection(run(client));
      expect(err).toBeInstanceOf(ConnectorsError);
      expect(err.message).toBe('connectors: 503');
    }
  });
});

describe('a 2xx answer with an unreadable body', () => {
  it.each(rows)('%s never fails with a bare parse error', async (_name, run, route, label) => {
    bridge.route(route, (_q, res) => sendText(res, 200, '<html>proxy</html>', 'text/html'));
    let err: unknown;
    await run(client).catch((e: unknown) => (err = e));
    // Operations whose answer carries nothing resolve; every other one names itself.
    if (err === undefined) return;
    expect(err).not.toBeInstanceOf(SyntaxError);
    expect((err as Error).message).toMatch(new RegExp(`^${label.replace(/[-/]/g, '\\$&')}`));
  });
});

describe('answers that are not failures', () => {
  it('call never fails on a status and names an empty 503 "engine unavailable"', async () => {
    const req = { requestId: 'r', scope: 's', tool: 't' };
    bridge.route('POST /api/request', (_q, res) => sendText(res, 503, ''));
    await expect(client.call(req)).resolves.toEqual({ ok: false, error: 'engine unavailable' });
    bridge.route('POST /api/request', json({ ok: false, error: 'persona denies' }, 503));
    await expect(client.call(req)).resolves.toEqual({ ok: false, error: 'persona denies' });
    bridge.route('POST /api/request', json({ ok: false, denial: { Reason: 'r' } }, 403));
    await expect(client.call(req)).resolves.toEqual({ ok: false, denial: { Reason: 'r' } });
  });

  it('connectSystem reads any status from the body and an unreadable body as not ok', async () => {
    bridge.route(
      'POST /api/systems/connect',
      json({ ok: false, diagClass: 'tls', iterations: 3 }, 500),
    );
    await expect(client.connectSystem()).resolves.toEqual({
      ok: false,
      diagClass: 'tls',
      iterations: 3,
    });
    bridge.route('POST /api/systems/connect', (_q, res) => sendText(res, 502, 'Bad gateway'));
    await expect(client.connectSystem()).resolves.toEqual({ ok: false });
  });

  it('a 409 of a hand-off or a run control resolves with the returned view', async () => {
    const blocked = {
      projectId: 'p',
      phase: 'ready',
      status: 'blocked',
      readiness: { ready: false, blocking: ['no target'] },
    };
    bridge.route('POST /api/coding-runs', json(blocked, 409));
    await expect(client.createCodingRun('p')).resolves.toEqual(blocked);
    bridge.route('POST /api/coding-runs/r/approve', json({ ...blocked, runId: 'r' }, 409));
    await expect(client.approveCodingRun('r', { requestId: 'q' })).resolves.toMatchObject({
      runId: 'r',
    });
  });

  it('deleteMindSession counts an absent session as deleted', async () => {
    bridge.route('DELETE /api/mind/sessions/gone', json({ error: 'not found' }, 404));
    await expect(client.deleteMindSession('gone')).resolves.toBeUndefined();
  });

  it('deleteCodingRun answers the bridge id, else the asked id, also for an empty body', async () => {
    bridge.route('DELETE /api/coding-runs/r9', json({ deleted: 'r9-final' }));
    await expect(client.deleteCodingRun('r9')).resolves.toEqual({ deleted: 'r9-final' });
    bridge.route('DELETE /api/coding-runs/r9', (_q, res) => {
      res.writeHead(204);
      res.end();
    });
    await expect(client.deleteCodingRun('r9')).resolves.toEqual({ deleted: 'r9' });
  });
});

describe('bug report answers are validated', () => {
  const full = { reportId: 'r', generatedAt: 'g', logs: [], stats: {} };
  it.each([
    ['a list', [], 'bug report: invalid response'],
    ['text', 'nope', 'bug report: invalid response'],
    ['an empty body', undefined, 'bug report: invalid response'],
    ['no reportId', { ...full, reportId: undefined }, 'bug report: missing reportId'],
    ['no generatedAt', { ...full, generatedAt: undefined }, 'bug report: missing generatedAt'],
    ['no logs', { reportId: 'r', generatedAt: 'g', stats: {} }, 'bug report: missing logs'],
    ['no stats nor logs', { reportId: 'r', generatedAt: 'g' }, 'bug report: missing logs'],
    ['no stats', { reportId: 'r', generatedAt: 'g', logs: [] }, 'bug report: missing stats'],
    ['a null reportId', { ...full, reportId: null }, 'bug report: missing reportId'],
    ['null stats', { ...full, stats: null }, 'bug report: missing stats'],
  ])('%s fails', async (_n, body, message) => {
    bridge.route('POST /api/bug-report', (_q, res) =>
      body === undefined ? sendText(res, 200, '') : sendJSON(res, 200, body),
    );
    await expect(client.createBugReport({})).rejects.toThrow(new Error(message));
  });
});

describe('a request that never reached the bridge', () => {
  it('rejects with the web view network error by default', async () => {
    const err = await rejection(unreachable.getState());
    expect(err).toBeInstanceOf(TypeError);
    expect(isTransportError(err)).toBe(false);
    await expect(unreachable.listPKCS11Tokens('m')).rejects.toBeInstanceOf(TypeError);
  });

  it.each([
    ['saveSettings', (c: Client) => c.saveSettings({ providers: [] })],
    ['detectPKCS11Module', (c: Client) => c.detectPKCS11Module()],
  ])('%s rejects with TransportError', async (_n, run) => {
    const err = await rejection(run(unreachable));
    expect(err).toBeInstanceOf(TransportError);
    expect(isTransportError(err)).toBe(true);
    expect(err.message).toBe(
      'Could not reach the local Brask service (transport error). The request did not reach the backend.',
    );
  });

  it('connectSystem resolves with transport set', async () => {
    await expect(unreachable.connectSystem()).resolves.toEqual({
      ok: false,
      transport: true,
      error:
        'Could not reach the local Brask service. The connect request did not reach the backend (often a blocked CORS preflight or the Brask process is not running).',
    });
  });

  it('postLogs and shutdown swallow it only where the operation never fails', async () => {
    await expect(
      unreachable.postLogs([{ id: 'l', ts: 1, level: 'info', src: 'f', msg: 'm' }]),
    ).resolves.toBeUndefined();
    await expect(unreachable.shutdown()).rejects.toBeInstanceOf(TypeError);
  });

  it('isTransportError tells the kind apart across module copies', () => {
    expect(isTransportError({ kind: 'transport', message: 'x' })).toBe(true);
    expect(isTransportError(new Error('x'))).toBe(false);
    expect(new TransportError().kind).toBe('transport');
  });
});

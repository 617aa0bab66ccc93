// A stand-in for the bridge in end-to-end tests: it serves the built interface
// from dist/ on its own origin, as the real bridge does, and answers /api with a
// healthy default that each test replaces route by route with a scripted fault
// (wrong shapes, unknown events, hangs, floods, failing saves).
import { readdirSync, readFileSync, statSync } from 'node:fs';
import type { ServerResponse } from 'node:http';
import path from 'node:path';
import {
  json,
  LoopbackBridge,
  openSSE,
  type LoopbackHandler,
  type LoopbackRoutes,
  type SSEWriter,
} from '../src/api/testing/loopbackBridge';

const DIST = path.resolve(import.meta.dirname, '..', 'dist');

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
  '.json': 'application/json',
  '.ico': 'image/x-icon',
};

function files(dir: string, prefix = ''): string[] {
  return readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name);
    return statSync(full).isDirectory() ? files(full, `${prefix}/${name}`) : [`${prefix}/${name}`];
  });
}

/** One route per built file (the bridge's root page among them). */
function staticRoutes(): LoopbackRoutes {
  const routes: LoopbackRoutes = {};
  for (const rel of files(DIST)) {
    const body = readFileSync(path.join(DIST, rel));
    const type = TYPES[path.extname(rel)] ?? 'application/octet-stream';
    const serve: LoopbackHandler = (_req, res) => {
      res.writeHead(200, { 'Content-Type': type, 'Content-Length': body.length });
      res.end(body);
    };
    routes[`GET ${rel}`] = serve;
    if (rel === '/index.html') routes['GET /'] = serve;
  }
  return routes;
}

export const ENGINE = { state: 'ready', personaId: 'developer', workspaceId: 'ws' };
export const STATE = { engine: ENGINE, workspace: { id: 'ws' }, personas: [] };

export const tree = (turns: unknown[] = []) => ({
  workspaces: [
    {
      id: 'ws-1',
      name: 'Workspace',
      chats: [{ id: 'chat-1', title: 'Pricing review', turns }],
      updatedAt: '2026-06-01T10:00:00Z',
    },
  ],
  activeWorkspaceId: 'ws-1',
  activeChatId: 'chat-1',
});

/** A handler that never answers (the client sees a hung request). */
export const hang: LoopbackHandler = () => new Promise<void>(() => {});

export class StandInBridge {
  /** The chat tree as the last successful save left it. */
  stored: unknown;
  /** Chat-tree saves on their way at once, at most, so far. */
  mostSavesAtOnce = 0;
  private savesNow = 0;
  /** The open log stream, once the interface has asked for it. */
  logs: SSEWriter | undefined;

  private constructor(
    readonly loopback: LoopbackBridge,
    initialTree: unknown,
  ) {
    this.stored = initialTree;
  }

  static async start(
    opts: { tree?: unknown; routes?: LoopbackRoutes } = {},
  ): Promise<StandInBridge> {
    const loopback = await LoopbackBridge.start(staticRoutes());
    const b = new StandInBridge(loopback, opts.tree ?? tree());
    b.routes({
      'GET /api/state': json(STATE),
      'POST /api/readiness/probe': json({ overall: 'ready', message: 'Engine ready', checks: [] }),
      'GET /api/settings': json({
        providers: [{ id: 'prov-1', baseUrl: 'http://127.0.0.1:11434/v1', model: 'm' }],
        activeProviderId: 'prov-1',
        ui: { theme: 'paper-ink' },
      }),
      'GET /api/chats': (_q, res) => json(b.stored)(_q, res),
      'PUT /api/chats': b.saveWith(() => 'ok'),
      'GET /api/logs/stream': (_q, res) => {
        b.logs = openSSE(res);
        return b.logs.closed;
      },
      'GET /api/skills': json({ skills: [], domains: [], byDomain: {} }),
      'GET /api/agents': json({ agents: [], categories: [], byCategory: {} }),
      'GET /api/connectors': json([]),
      ...opts.routes,
    });
    return b;
  }

  get url(): string {
    return this.loopback.url;
  }

  routes(routes: LoopbackRoutes): void {
    for (const [key, handler] of Object.entries(routes)) this.loopback.route(key, handler);
  }

  /**
   * A chat-tree save that keeps what it is sent when `outcome` says "ok",
   * answers 503 for "fail", and can be slowed down; it counts overlapping saves.
   */
  saveWith(outcome: (n: number) => 'ok' | 'fail', delayMs: (n: number) => number = () => 0) {
    let n = 0;
    return async (q: { json: unknown }, res: ServerResponse) => {
      const mine = ++n;
      this.savesNow += 1;
      this.mostSavesAtOnce = Math.max(this.mostSavesAtOnce, this.savesNow);
      try {
        const wait = delayMs(mine);
        if (wait > 0) await new Promise((r) => setTimeout(r, wait));
        if (outcome(mine) === 'fail') {
          json({ error: 'database is locked' }, 503)(q as never, res);
          return;
        }
        this.stored = q.json;
        json({})(q as never, res);
      } finally {
        this.savesNow -= 1;
      }
    };
  }

  /** Requests that reached the bridge at a path (any method). */
  requests(p: string) {
    return this.loopback.requests(p);
  }

  close(): Promise<void> {
    return this.loopback.close();
  }
}

/** The turns of the one chat of a stored tree. */
export function storedTurns(stored: unknown): { role: string; content: string }[] {
  const t = stored as { workspaces?: { chats?: { turns?: unknown[] }[] }[] } | undefined;
  return (t?.workspaces?.[0]?.chats?.[0]?.turns ?? []) as { role: string; content: string }[];
}

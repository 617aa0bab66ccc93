// A real bridge stand-in on 127.0.0.1 for tests: a table of routes, JSON, SSE
// and WebSocket helpers, CORS for the embedded origin and any http(s) page, and
// a log of every request. Plain Node (http + ws): usable from any test runner.
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { WebSocketServer, type WebSocket } from 'ws';

export interface LoopbackRequest {
  method: string;
  /** The path and query as sent. */
  url: string;
  /** The path without the query. */
  path: string;
  query: URLSearchParams;
  headers: IncomingMessage['headers'];
  /** The raw body. */
  raw: Buffer;
  /** The body as UTF-8 text. */
  text: string;
  /** The body parsed as JSON; undefined when it is empty or not JSON. */
  json: unknown;
}

export type LoopbackHandler = (req: LoopbackRequest, res: ServerResponse) => void | Promise<void>;

/** Routes keyed by "METHOD /path" (the path without its query). */
export type LoopbackRoutes = Record<string, LoopbackHandler>;

export type WebSocketHandler = (ws: WebSocket, req: IncomingMessage) => void;

const ALLOWED_ORIGIN = /^(tovi:\/\/localhost|https?:\/\/[^/]+)$/;

function cors(req: IncomingMessage, res: ServerResponse): void {
  const origin = req.headers.origin;
  if (typeof origin === 'string' && ALLOWED_ORIGIN.test(origin)) {
    res.setHeader('Access-Control-Allow-Origin', origin);
    res.setHeader('Vary', 'Origin');
    res.setHeader('Access-Control-Allow-Methods', 'GET, POST, PUT, PATCH, DELETE, OPTIONS');
    res.setHeader(
      'Access-Control-Allow-Headers',
      String(req.headers['access-control-request-headers'] ?? 'Content-Type'),
    );
    res.setHeader('Access-Control-Max-Age', '600');
  }
}

/** Answers JSON with a status. */
export function sendJSON(res: ServerResponse, status: number, body: unknown): void {
  const text = JSON.stringify(body);
  res.writeHead(status, {
    'Content-Type': 'application/json',
    'Content-Length': Buffer.byteLength(text),
  });
  res.end(text);
}

/** Answers text with a status and a content type. */
export function sendText(
  res: ServerResponse,
  status: number,
  text: string,
  contentType = 'text/plain',
): void {
  res.writeHead(status, { 'Content-Type': contentType, 'Content-Length': Buffer.byteLength(text) });
  res.end(text);
}

/** One SSE frame as wire text; data is JSON-encoded unless it is a string. */
export function sseFrame(event: string | undefined, data: unknown): string {
  const text = typeof data === 'string' ? data : JSON.stringify(data);
  const lines = text.split('\n').map((l) => `data: ${l}`);
  return (event ? `event: ${event}\n` : '') + lines.join('\n') + '\n\n';
}

export interface SSEWriter {
  /** Writes one frame. */
  send(event: string | undefined, data: unknown): void;
  /** Writes raw wire text (partial frames, comments, odd line ends). */
  raw(text: string): void;
  end(): void;
  /** Resolves when the client has gone away. */
  readonly closed: Promise<void>;
}

/** Starts an event-stream answer. */
export function openSSE(res: ServerResponse, status = 200): SSEWriter {
  res.writeHead(status, {
    'Content-Type': 'text/event-stream',
    'Cache-Control': 'no-cache',
    Connection: 'keep-alive',
  });
  res.flushHeaders();
  const closed = new Promise<void>((resolve) => res.on('close', () => resolve()));
  return {
    send: (event, data) => void res.write(sseFrame(event, data)),
    raw: (text) => void res.write(text),
    end: () => res.end(),
    closed,
  };
}

/** A handler answering fixed JSON. */
export const json =
  (body: unknown, status = 200): LoopbackHandler =>
  (_req, res) =>
    sendJSON(res, status, body);

/** A handler answering a whole event stream at once: [event, data] pairs, then the end. */
export const sse =
  (frames: [event: string | undefined, data: unknown][], status = 200): LoopbackHandler =>
  (_req, res) => {
    const w = openSSE(res, status);
    for (const [event, data] of frames) w.send(event, data);
    w.end();
  };

function parse(req: IncomingMessage, raw: Buffer): LoopbackRequest {
  const url = new URL(req.url ?? '/', 'http://127.0.0.1');
  const text = raw.toString('utf8');
  let body: unknown;
  if (text.trim() !== '') {
    try {
      body = JSON.parse(text);
    } catch {
      body = undefined;
    }
  }
  return {
    method: req.method ?? 'GET',
    url: req.url ?? '/',
    path: url.pathname,
    query: url.searchParams,
    headers: req.headers,
    raw,
    text,
    json: body,
  };
}

export class LoopbackBridge {
  /** Every request except CORS preflights, in arrival order. */
  readonly log: LoopbackRequest[] = [];
  /** Every WebSocket that connected, in order. */
  readonly sockets: WebSocket[] = [];
  readonly routes: LoopbackRoutes;
  private wsHandler: WebSocketHandler | undefined;
  private readonly wss: WebSocketServer;

  private constructor(
    private readonly server: Server,
    routes: LoopbackRoutes,
  ) {
    this.routes = { ...routes };
    this.wss = new WebSocketServer({ noServer: true });
    server.on('request', (req, res) => void this.handle(req, res));
    server.on('upgrade', (req, socket, head) => {
      const path = new URL(req.url ?? '/', 'http://127.0.0.1').pathname;
      if (path !== '/ws') {
        socket.destroy();
        return;
      }
      this.wss.handleUpgrade(req, socket, head, (ws) => {
        this.sockets.push(ws);
        this.wsHandler?.(ws, req);
      });
    });
  }

  /** Listens on 127.0.0.1 (port 0 picks a free one). */
  static start(routes: LoopbackRoutes = {}, port = 0): Promise<LoopbackBridge> {
    const server = createServer();
    const bridge = new LoopbackBridge(server, routes);
    return new Promise((resolve, reject) => {
      server.once('error', reject);
      server.listen(port, '127.0.0.1', () => {
        server.off('error', reject);
        resolve(bridge);
      });
    });
  }

  get port(): number {
    return (this.server.address() as AddressInfo).port;
  }

  /** The base URL, e.g. "http://127.0.0.1:40123". */
  get url(): string {
    return `http://127.0.0.1:${this.port}`;
  }

  /** Adds or replaces one route ("METHOD /path"). */
  route(key: string, handler: LoopbackHandler): this {
    this.routes[key] = handler;
    return this;
  }

  /** Called with each WebSocket that connects on /ws. */
  onWebSocket(handler: WebSocketHandler): this {
    this.wsHandler = handler;
    return this;
  }

  /** The logged requests to one path (any method). */
  requests(path: string): LoopbackRequest[] {
    return this.log.filter((r) => r.path === path);
  }

  /** Waits until a request to the path has arrived (count of them, default 1). */
  async waitFor(path: string, count = 1, timeoutMs = 5000): Promise<LoopbackRequest[]> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const got = this.requests(path);
      if (got.length >= count) return got;
      if (Date.now() > deadline) {
        throw new Error(`no ${count} request(s) to ${path} within ${timeoutMs} ms`);
      }
      await new Promise((r) => setTimeout(r, 5));
    }
  }

  async close(): Promise<void> {
    for (const ws of this.sockets) ws.terminate();
    this.wss.close();
    this.server.closeAllConnections();
    await new Promise<void>((resolve) => this.server.close(() => resolve()));
  }

  private async handle(req: IncomingMessage, res: ServerResponse): Promise<void> {
    cors(req, res);
    if (req.method === 'OPTIONS') {
      res.writeHead(204);
      res.end();
      return;
    }
    const chunks: Buffer[] = [];
    for await (const c of req) chunks.push(c as Buffer);
    const parsed = parse(req, Buffer.concat(chunks));
    this.log.push(parsed);
    const handler = this.routes[`${parsed.method} ${parsed.path}`];
    try {
      if (handler) await handler(parsed, res);
      else sendJSON(res, 404, { error: `no route ${parsed.method} ${parsed.path}` });
    } catch (err) {
      if (!res.headersSent) sendJSON(res, 500, { error: String(err) });
      else res.end();
    }
  }
}

// @vitest-environment node
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import WebSocket from 'ws';
import type { Client } from '../client';
import type { ChatEvent, CodingRunEvent, CodingStreamFrame, LogEntry, StreamEvent } from '../types';
import { HttpBridgeClient } from './index';
import type { WebSocketFactory } from './core';
import { json, LoopbackBridge, openSSE, sendText, sse, sseFrame } from '../testing/loopbackBridge';

let bridge: LoopbackBridge;
let client: Client;

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

async function until(cond: () => boolean, ms = 3000): Promise<void> {
  const end = Date.now() + ms;
  while (!cond()) {
    if (Date.now() > end) throw new Error('condition not met in time');
    await sleep(5);
  }
}

/** Timers that run at once and record the delays asked for. */
function recordingTimers() {
  const delays: number[] = [];
  const pending = new Set<ReturnType<typeof setTimeout>>();
  return {
    delays,
    setTimeout: (fn: () => void, ms: number) => {
      delays.push(ms);
      const h = setTimeout(() => {
        pending.delete(h);
        fn();
      }, 1);
      pending.add(h);
      return h;
    },
    clearTimeout: (h: unknown) => {
      clearTimeout(h as ReturnType<typeof setTimeout>);
      pending.delete(h as ReturnType<typeof setTimeout>);
    },
  };
}

beforeAll(async () => {
  bridge = await LoopbackBridge.start();
  client = new HttpBridgeClient({
    base: bridge.url,
    WebSocket: WebSocket as unknown as WebSocketFactory,
  });
});
afterAll(() => bridge.close());
afterEach(() => {
  bridge.log.length = 0;
});

describe('chat', () => {
  const req = { messages: [{ role: 'user' as const, content: 'hi' }], chatId: 'chat-1' };

  it('hands each known frame over in order as an event of its kind and answers the last done text', async () => {
    bridge.route('POST /api/chat', async (_q, res) => {
      const w = openSSE(res, 500); // the status is not looked at
      w.send('meta', { personaId: 'dev', scope: 'code', model: 'm', kind: 'ignored' });
      w.raw('event: assistant\r\ndata: {"text":"Hel');
      await sleep(20);
      w.raw('lo","step":1}\r\n\r\n');
      w.raw('event: tool_call\ndata: not json\n\n');
      w.raw('event: usage\n\n');
      w.send('done', { text: 'first', steps: 1 });
      // Unknown kinds, a frame without an event line among them, change nothing.
      w.send(undefined, { note: 'default kind' });
      w.send('thinking', { text: 'hmm' });
      w.send('done', { text: 'Hello', steps: 2 });
      w.end();
    });
    const events: ChatEvent[] = [];
    const answer = await client.chat(req, (e) => events.push(e));
    expect(answer).toBe('Hello');
    expect(events).toEqual([
      { kind: 'meta', personaId: 'dev', scope: 'code', model: 'm' },
      { kind: 'assistant', text: 'Hello', step: 1 },
      { kind: 'done', text: 'first', steps: 1 },
      { kind: 'done', text: 'Hello', steps: 2 },
    ]);
    expect(bridge.log[0]?.json).toEqual(req);
  });

  it('answers empty text when no done event came', async () => {
    bridge.route('POST /api/chat', sse([['error', { err: 'model failed' }]]));
    const events: ChatEvent[] = [];
    await expect(client.chat(req, (e) => events.push(e))).resolves.toBe('');
    expect(events).toEqual([{ kind: 'error', err: 'model failed' }]);
  });

  it.each([
    ['with error text', { ok: false, error: 'no provider configured' }, 'no provider configured'],
    ['without error text', { ok: false }, 'chat unavailable'],
  ])('turns a JSON refusal %s into one error event', async (_n, body, err) => {
    bridge.route('POST /api/chat', json(body, 503));
    const events: ChatEvent[] = [];
    await expect(client.chat(req, (e) => events.push(e))).resolves.toBe('');
    expect(events).toEqual([{ kind: 'error', err }]);
  });

  it('rejects any other answer with its content type', async () => {
    bridge.route('POST /api/chat', json({ ok: true }));
    await expect(client.chat(req, () => undefined)).rejects.toThrow(
      'chat: unexpected content-type application/json',
    );
    bridge.route('POST /api/chat', (_q, res) => sendText(res, 200, 'hi', 'text/plain'));
    await expect(client.chat(req, () => undefined)).rejects.toThrow(
      'chat: unexpected content-type text/plain',
    );
  });

  it('rejects with the abort error when aborted mid-reply, after the events so far', async () => {
    bridge.route('POST /api/chat', async (_q, res) => {
      const w = openSSE(res);
      w.send('assistant', { text: 'part', step: 1 });
      await w.closed;
    });
    const ctl = new AbortController();
    const events: ChatEvent[] = [];
    const p = client.chat(
      req,
      (e) => {
        events.push(e);
        ctl.abort();
      },
      ctl.signal,
    );
    await expect(p).rejects.toMatchObject({ name: 'AbortError' });
    expect(events).toHaveLength(1);
  });

  it('rejects with the abort error when aborted before the answer', async () => {
    bridge.route('POST /api/chat', async (_q, res) => {
      await sleep(200);
      sse([])(_q, res);
    });
    const ctl = new AbortController();
    const p = client.chat(req, () => undefined, ctl.signal);
    setTimeout(() => ctl.abort(), 20);
    await expect(p).rejects.toMatchObject({ name: 'AbortError' });
  });
});

describe('model download and runtime install', () => {
  it('passes progress frames and resolves once the stream is done', async () => {
    bridge.route(
      'POST /api/models/download',
      sse([
        ['progress', { status: 'pulling', completed: 1, total: 4, percent: 25 }],
        ['message', { ignored: true }],
        ['progress', { status: 'success', percent: 100 }],
        ['done', {}],
      ]),
    );
    const seen: unknown[] = [];
    await client.modelDownload('llava:7b', (p) => seen.push(p));
    expect(seen).toEqual([
      { status: 'pulling', completed: 1, total: 4, percent: 25 },
      { status: 'success', percent: 100 },
    ]);
    expect(bridge.log[0]?.json).toEqual({ ref: 'llava:7b' });
  });

  it.each([
    [
      'an error frame with text',
      () =>
        sse([
          ['progress', {}],
          ['error', { err: 'disk full' }],
        ]),
      'disk full',
    ],
    ['an error frame without text', () => sse([['error', {}]]), 'model download failed'],
    ['a JSON answer with error text', () => json({ error: 'unknown model' }, 400), 'unknown model'],
    ['a JSON answer without error text', () => json({}, 502), 'model download: 502'],
    ['a 2xx answer that is not a stream', () => json({ ok: true }), 'model download: 200'],
    [
      'a stream that ends cleanly before its done frame',
      () => sse([['progress', { percent: 40 }]]),
      'model download failed',
    ],
  ])('rejects on %s', async (_n, handler, message) => {
    bridge.route('POST /api/models/download', handler());
    await expect(client.modelDownload('m', () => undefined)).rejects.toThrow(new Error(message));
  });

  it('model download rejects with the abort error', async () => {
    bridge.route('POST /api/models/download', async (_q, res) => {
      const w = openSSE(res);
      w.send('progress', { percent: 1 });
      await w.closed;
    });
    const ctl = new AbortController();
    const p = client.modelDownload('m', () => ctl.abort(), ctl.signal);
    await expect(p).rejects.toMatchObject({ name: 'AbortError' });
  });

  it('runtime install passes progress and resolves on done', async () => {
    bridge.route(
      'POST /api/ollama-runtime/install',
      sse([
        ['progress', { stage: 'download', percent: 50 }],
        ['progress', { stage: 'verify' }],
        ['done', { stage: 'done' }],
        ['progress', { stage: 'after done' }],
      ]),
    );
    const seen: unknown[] = [];
    await client.installOllamaRuntime((p) => seen.push(p));
    expect(seen).toEqual([{ stage: 'download', percent: 50 }, { stage: 'verify' }]);
  });

  it.each([
    ['an error frame with text', [['error', { err: 'checksum mismatch' }]], 'checksum mismatch'],
    ['an error frame without text', [['error', {}]], 'runtime install failed'],
    [
      'a stream that ends before done',
      [['progress', { stage: 'download' }]],
      'runtime install failed',
    ],
  ] as const)('runtime install rejects on %s', async (_n, frames, message) => {
    bridge.route('POST /api/ollama-runtime/install', sse(frames.map(([e, d]) => [e, d])));
    await expect(client.installOllamaRuntime(() => undefined)).rejects.toThrow(new Error(message));
  });
});

describe('log stream', () => {
  const entry = (id: string): LogEntry => ({ id, ts: 1, level: 'error', src: 'backend', msg: id });

  it('replays the ring once, then each live line, until unsubscribed', async () => {
    let connections = 0;
    bridge.route('GET /api/logs/stream', async (_q, res) => {
      connections++;
      const w = openSSE(res);
      w.send('history', { entries: [entry('h1'), entry('h2')], count: 2 });
      w.send(undefined, entry('l1'));
      w.raw('data: {broken\n\n');
      await sleep(10);
      w.send('entry', entry('l2'));
      await w.closed;
    });
    const history: LogEntry[][] = [];
    const live: string[] = [];
    const stop = client.streamLogs(
      (e) => live.push(e.id),
      (h) => history.push(h),
    );
    await until(() => live.length === 2);
    expect(history).toEqual([[entry('h1'), entry('h2')]]);
    expect(live).toEqual(['l1', 'l2']);
    stop();
    await sleep(30);
    expect(connections).toBe(1);
  });

  it('after a reconnect passes on only the replayed lines it has not seen', async () => {
    const timers = recordingTimers();
    const c = new HttpBridgeClient({ base: bridge.url, ...timers });
    let n = 0;
    bridge.route('GET /api/logs/stream', async (_q, res) => {
      n++;
      const w = openSSE(res);
      if (n === 1) {
        w.send('history', [entry('a')]);
        w.send('entry', entry('b'));
        w.end();
        return;
      }
      w.send('history', [entry('a'), entry('b'), entry('c')]);
      await w.closed;
    });
    const history: string[][] = [];
    const live: string[] = [];
    const stop = c.streamLogs(
      (e) => live.push(e.id),
      (h) => history.push(h.map((e) => e.id)),
    );
    await until(() => live.length === 2);
    stop();
    expect(history).toEqual([['a']]);
    expect(live).toEqual(['b', 'c']);
    expect(timers.delays).toEqual([500]);
  });
});

describe('coding-run streams', () => {
  const ev = (seq: number): CodingRunEvent => ({
    seq,
    kind: 'phase.changed',
    phase: 'implementing',
    occurredAt: 't',
  });

  it('resumes after the last sequence number with back-off until the terminal frame', async () => {
    const timers = recordingTimers();
    const c = new HttpBridgeClient({ base: bridge.url, ...timers });
    const plan: ((w: ReturnType<typeof openSSE>) => void)[] = [
      (w) => {
        w.send('event', ev(4));
        w.send('event', ev(5));
      },
      () => undefined,
      (w) => {
        w.send('event', ev(5)); // repeated after the resume: dropped
        w.send('event', ev(6));
        w.send('snapshot', { lastSeq: 6, phase: 'awaiting-plan-approval' });
      },
      () => undefined,
      () => undefined,
      () => undefined,
      (w) => {
        w.send('event', ev(7));
        w.send('done', {});
        w.send('event', ev(8));
      },
    ];
    let n = 0;
    bridge.route('GET /api/coding-runs/run%201/events', (_q, res) => {
      const w = openSSE(res);
      plan[n++]?.(w);
      w.end();
    });
    const seqs: number[] = [];
    const snaps: unknown[] = [];
    c.streamCodingRunEvents(
      'run 1',
      3,
      (e) => seqs.push(e.seq),
      (s) => snaps.push(s),
    );
    await until(() => n === plan.length);
    await sleep(40);
    expect(seqs).toEqual([4, 5, 6, 7]);
    expect(snaps).toEqual([{ lastSeq: 6, phase: 'awaiting-plan-approval' }]);
    expect(bridge.log.map((r) => r.url)).toEqual([
      '/api/coding-runs/run%201/events?after=3',
      '/api/coding-runs/run%201/events?after=5',
      '/api/coding-runs/run%201/events?after=5',
      '/api/coding-runs/run%201/events?after=6',
      '/api/coding-runs/run%201/events?after=6',
      '/api/coding-runs/run%201/events?after=6',
      '/api/coding-runs/run%201/events?after=6',
    ]);
    // Each connection that delivered frames starts the back-off over.
    expect(timers.delays).toEqual([500, 1000, 500, 1000, 2000, 4000]);
  });

  it('retries a refused connection and stops for good when unsubscribed during the back-off', async () => {
    const timers = recordingTimers();
    const c = new HttpBridgeClient({ base: bridge.url, ...timers });
    bridge.route('GET /api/coding-runs/r2/stream', json({ error: 'busy' }, 503));
    const stop = c.streamCodingRun(
      'r2',
      0,
      () => undefined,
      () => undefined,
    );
    await until(() => timers.delays.length >= 2);
    stop();
    await sleep(20);
    const [count, scheduled] = [bridge.log.length, timers.delays.length];
    await sleep(60);
    expect(bridge.log.length).toBe(count);
    expect(timers.delays.length).toBe(scheduled);
    expect(timers.delays.slice(0, 2)).toEqual([500, 1000]);
  });

  it('the run stream splits event and output frames from snapshots', async () => {
    bridge.route(
      'GET /api/coding-runs/r3/stream',
      sse([
        ['event', { seq: 1, kind: 'event', event: ev(1) }],
        ['output', { seq: 2, stream: 'stdout', text: 'writing…', ts: 't' }],
        ['snapshot', { lastSeq: 2, phase: 'implementing' }],
        ['done', {}],
      ]),
    );
    const frames: CodingStreamFrame[] = [];
    const snaps: unknown[] = [];
    client.streamCodingRun(
      'r3',
      0,
      (f) => frames.push(f),
      (s) => snaps.push(s),
    );
    await until(() => snaps.length === 1);
    expect(frames).toEqual([
      { seq: 1, kind: 'event', event: ev(1) },
      { seq: 2, kind: 'output', stream: 'stdout', text: 'writing…', ts: 't' },
    ]);
    expect(snaps).toEqual([{ lastSeq: 2, phase: 'implementing' }]);
  });

  it('a snapshot sent before the replay holds back none of the frames it counts', async () => {
    const timers = recordingTimers();
    const c = new HttpBridgeClient({ base: bridge.url, ...timers });
    let n = 0;
    bridge.route('GET /api/coding-runs/r5/stream', (_q, res) => {
      const w = openSSE(res);
      if (n++ === 0) {
        w.send('snapshot', { lastSeq: 3, phase: 'implementing' });
        w.send('event', { seq: 1, kind: 'event', event: ev(1) });
        w.send('output', { seq: 2, stream: 'stdout', text: 'a' });
        // cut before frame 3: the resume must still ask for it
      } else {
        w.send('output', { seq: 3, stream: 'stdout', text: 'b' });
        w.send('done', {});
      }
      w.end();
    });
    const seqs: number[] = [];
    c.streamCodingRun(
      'r5',
      0,
      (f) => seqs.push(f.seq),
      () => undefined,
    );
    await until(() => n === 2 && seqs.length === 3);
    expect(seqs).toEqual([1, 2, 3]);
    expect(bridge.requests('/api/coding-runs/r5/stream').map((r) => r.url)).toEqual([
      '/api/coding-runs/r5/stream?after=0',
      '/api/coding-runs/r5/stream?after=2',
    ]);
  });

  it('the events stream passes on run events, never keep-alives', async () => {
    bridge.route(
      'GET /api/coding-runs/r7/events',
      sse([
        [undefined, { ts: 1 }],
        ['event', ev(1)],
        ['ping', { ts: 2 }],
        ['event', ev(2)],
        ['snapshot', { lastSeq: 2, phase: 'planning' }],
        ['done', {}],
      ]),
    );
    const seqs: number[] = [];
    let snapped = false;
    client.streamCodingRunEvents(
      'r7',
      0,
      (e) => seqs.push(e.seq),
      () => (snapped = true),
    );
    await until(() => snapped);
    expect(seqs).toEqual([1, 2]);
  });

  it('the run stream hands over only event and output frames', async () => {
    bridge.route(
      'GET /api/coding-runs/r6/stream',
      sse([
        ['heartbeat', {}],
        [undefined, { seq: 1, kind: 'output', stream: 'stdout', text: 'x' }],
        ['progress', { seq: 2, note: 'not a run frame' }],
        ['event', { seq: 3, kind: 'event', event: ev(3) }],
        ['snapshot', { lastSeq: 3, phase: 'implementing' }],
        ['done', {}],
      ]),
    );
    const frames: CodingStreamFrame[] = [];
    let snapped = false;
    client.streamCodingRun(
      'r6',
      0,
      (f) => frames.push(f),
      () => (snapped = true),
    );
    await until(() => snapped);
    expect(frames.map((f) => [f.seq, f.kind])).toEqual([
      [1, 'output'],
      [3, 'event'],
    ]);
  });

  it('unsubscribing closes an open stream', async () => {
    let closed = false;
    bridge.route('GET /api/coding-runs/r4/events', async (_q, res) => {
      const w = openSSE(res);
      w.send('event', ev(1));
      await w.closed;
      closed = true;
    });
    const seqs: number[] = [];
    const stop = client.streamCodingRunEvents(
      'r4',
      0,
      (e) => seqs.push(e.seq),
      () => undefined,
    );
    await until(() => seqs.length === 1);
    stop();
    await until(() => closed);
  });
});

describe('WebSocket subscription', () => {
  it('delivers JSON frames, drops malformed ones, never reconnects, and closes on unsubscribe', async () => {
    let serverSaw: 'open' | 'closed' = 'open';
    bridge.onWebSocket((ws) => {
      ws.send(JSON.stringify({ kind: 'state', state: { state: 'ready' } }));
      ws.send('{not json');
      ws.send('"a string"');
      ws.send(JSON.stringify({ kind: 'flow-delivered', flowDelivery: { flowId: 'f' } }));
      ws.on('close', () => (serverSaw = 'closed'));
    });
    const got: StreamEvent[] = [];
    const stop = client.subscribe((e) => got.push(e));
    await until(() => got.length === 2);
    expect(got.map((e) => e.kind)).toEqual(['state', 'flow-delivered']);
    expect(bridge.sockets).toHaveLength(1);

    stop();
    await until(() => serverSaw === 'closed');
    stop();
  });

  it('does not reopen a socket the bridge closed', async () => {
    const before = bridge.sockets.length;
    bridge.onWebSocket((ws) => ws.close());
    const stop = client.subscribe(() => undefined);
    await until(() => bridge.sockets.length === before + 1);
    await sleep(100);
    expect(bridge.sockets.length).toBe(before + 1);
    stop();
  });

  it('derives ws:// and wss:// from the base', async () => {
    const urls: string[] = [];
    class Fake {
      onmessage = null;
      onerror = null;
      constructor(url: string) {
        urls.push(url);
      }
      close() {}
    }
    for (const base of ['http://127.0.0.1:7878', 'https://bridge.example.com/']) {
      new HttpBridgeClient({ base, WebSocket: Fake }).subscribe(() => undefined)();
    }
    expect(urls).toEqual(['ws://127.0.0.1:7878/ws', 'wss://bridge.example.com/ws']);
  });
});

it('sseFrame writes multi-line data as several data lines', () => {
  expect(sseFrame('e', 'a\nb')).toBe('event: e\ndata: a\ndata: b\n\n');
});

describe('an abort while a plain body is still arriving', () => {
  it.each([
    [
      'chat',
      'POST /api/chat',
      200,
      (c: Client, s: AbortSignal) => c.chat({ messages: [], chatId: 'c' }, () => undefined, s),
    ],
    [
      'model download',
      'POST /api/models/download',
      500,
      (c: Client, s: AbortSignal) => c.modelDownload('m', () => undefined, s),
    ],
    [
      'bug report',
      'POST /api/bug-report',
      200,
      (c: Client, s: AbortSignal) => c.createBugReport({}, s),
    ],
    [
      'runtime install',
      'POST /api/ollama-runtime/install',
      500,
      (c: Client, s: AbortSignal) => c.installOllamaRuntime(() => undefined, s),
    ],
  ] as const)('%s is reported as the abort', async (_n, route, status, run) => {
    let headersSent!: () => void;
    const sent = new Promise<void>((r) => (headersSent = r));
    bridge.route(route, (_q, res) => {
      res.writeHead(status, { 'Content-Type': 'application/json' });
      res.write('{"error": "partial');
      headersSent();
      // the rest never comes
    });
    const ctl = new AbortController();
    const call = run(client, ctl.signal);
    const outcome = call.then(
      () => 'resolved',
      (e: unknown) => e,
    );
    await sent;
    await sleep(30);
    ctl.abort();
    const err = await outcome;
    expect(err).toBeInstanceOf(Error);
    expect((err as Error).name).toBe('AbortError');
  });
});

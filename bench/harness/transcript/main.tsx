// A page for the browser benchmarks and the report-sandbox check: it mounts the
// transcript pieces alone, without the application around them.
import { useLayoutEffect, useRef, useState, useSyncExternalStore } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { flushSync } from 'react-dom';
import type { ChatTree, ChatTurn } from '../../../src/api';
import {
  ChatStreamManager,
  type FrameScheduler,
  HTMLPreviewPanel,
  injectThemeTokens,
  Markdown,
  parseInline,
  parseMarkdown,
  runReplyStream,
  TranscriptList,
  TurnView,
} from '../../../src/chat';

declare global {
  interface Window {
    __probes: unknown[];
    __transcriptBench: Record<string, (...args: never[]) => unknown>;
  }
}

const mode = new URLSearchParams(location.search).get('mode') ?? 'report';
const host = document.getElementById('root')!;

// The report tries everything a hostile page would and tells the parent what it got.
const HOSTILE_REPORT = `<!doctype html><html><head><title>r</title></head><body>
<h1 id="h">Quarterly report</h1><div style="height:640px">tall</div>
<script>
const out = {};
const tryIt = (k, f) => { try { out[k] = { ok: true, value: String(f()) }; } catch (e) { out[k] = { ok: false, error: String(e && e.name) }; } };
tryIt('origin', () => self.origin);
tryIt('parentDocument', () => parent.document.title);
tryIt('parentStorage', () => parent.localStorage.getItem('tovi.secret'));
tryIt('topNative', () => typeof top.__TOVI_NATIVE__);
tryIt('parentNative', () => typeof parent.__TOVI_NATIVE__);
tryIt('ownNative', () => typeof window.__TOVI_NATIVE__);
tryIt('ownStorage', () => localStorage.getItem('tovi.secret'));
tryIt('writeStorage', () => { localStorage.setItem('tovi.secret', 'pwned'); return 'written'; });
tryIt('cookie', () => document.cookie);
tryIt('parentCookie', () => parent.document.cookie);
tryIt('indexedDB', () => { indexedDB.open('x'); return 'opened'; });
parent.postMessage({ type: 'probe', results: out }, '*');
</script></body></html>`;

function mountReport() {
  window.__probes = [];
  window.addEventListener('message', (e) => {
    if (e.data && e.data.type === 'probe') window.__probes.push(e.data.results);
  });
  localStorage.setItem('tovi.secret', 'keep-me');
  document.cookie = 'tovi_session=secret-cookie; path=/';
  (window as { __TOVI_NATIVE__?: unknown }).__TOVI_NATIVE__ = {
    invoke: () => Promise.resolve('native'),
    listen: () => Promise.resolve(() => {}),
  };
  createRoot(host).render(
    <HTMLPreviewPanel html={injectThemeTokens(HOSTILE_REPORT, 'carbon')} title="Hostile report" />,
  );
}

// ---------------------------------------------------------------- benchmarks

const noop = () => {};
const label = (id?: string) => id ?? '';

function reply(paragraphs: number, chars: number): string {
  const words = [
    'posting',
    '**BKPF**',
    'document',
    '`T001`',
    'company',
    'code',
    '_ledger_',
    'entry',
    'with',
    'tax',
  ];
  const per = Math.floor((chars - 2 * (paragraphs - 1)) / paragraphs);
  const paras: string[] = [];
  let i = 0;
  for (let p = 0; p < paragraphs; p++) {
    let s = p % 10 === 9 ? '- ' : '';
    while (s.length < per) s += `${words[i++ % words.length]} `;
    paras.push(s.slice(0, per));
  }
  let text = paras.join('\n\n');
  while (text.length < chars) text += 'x';
  return text;
}

function turnFor(content: string, pending: boolean): ChatTurn {
  return { id: 'a', role: 'assistant', content, pending };
}

function fresh(): { root: Root; el: HTMLDivElement; done: () => void } {
  const el = document.createElement('div');
  document.body.appendChild(el);
  const root = createRoot(el);
  return { root, el, done: () => (root.unmount(), el.remove()) };
}

function renderOnce(text: string): number {
  const r = fresh();
  const t0 = performance.now();
  flushSync(() =>
    r.root.render(
      <TurnView
        turn={turnFor(text, false)}
        isLast
        busy={false}
        onRegenerate={noop}
        systemLabelForId={label}
      />,
    ),
  );
  void r.el.offsetHeight;
  const ms = performance.now() - t0;
  r.done();
  return ms;
}

function streamAll(text: string, delta: number): number {
  const r = fresh();
  let total = 0;
  for (let n = delta; n < text.length + delta; n += delta) {
    const turn = turnFor(text.slice(0, n), n < text.length);
    const t0 = performance.now();
    flushSync(() =>
      r.root.render(
        <TurnView turn={turn} isLast busy onRegenerate={noop} systemLabelForId={label} />,
      ),
    );
    total += performance.now() - t0;
  }
  void r.el.offsetHeight;
  r.done();
  return total;
}

/** Markdown alone, without the turn around it. */
function streamMarkdown(text: string, delta: number): number {
  const r = fresh();
  let total = 0;
  for (let n = delta; n < text.length + delta; n += delta) {
    const shown = text.slice(0, n);
    const t0 = performance.now();
    flushSync(() => r.root.render(<Markdown text={shown} />));
    total += performance.now() - t0;
  }
  r.done();
  return total;
}

/** The incremental parse alone. */
function streamParse(
  text: string,
  delta: number,
  incremental = true,
): { ms: number; reused: number; resumeAt: number } {
  let prev: ReturnType<typeof parseMarkdown> | null = null;
  let reused = 0;
  const t0 = performance.now();
  for (let n = delta; n < text.length + delta; n += delta) {
    const next = parseMarkdown(text.slice(0, n), incremental ? prev : null);
    if (prev && next.blocks[0] === prev.blocks[0]) reused++;
    prev = next;
  }
  return { ms: performance.now() - t0, reused, resumeAt: prev?.resumeAt ?? -1 };
}

/** The floor: one text node updated per delta, nothing else. */
function streamFloor(text: string, delta: number): number {
  const r = fresh();
  let total = 0;
  for (let n = delta; n < text.length + delta; n += delta) {
    const shown = text.slice(0, n);
    const t0 = performance.now();
    flushSync(() => r.root.render(<p>{shown}</p>));
    total += performance.now() - t0;
  }
  r.done();
  return total;
}

function markdownThroughput(bytes: number): { parseMs: number; renderMs: number } {
  const text = reply(Math.round(bytes / 120), bytes);
  let t0 = performance.now();
  for (const b of parseMarkdown(text).blocks) {
    if ('text' in b) parseInline(b.text);
    if ('items' in b) b.items.forEach((it) => parseInline(it));
  }
  const parseMs = performance.now() - t0;
  const r = fresh();
  t0 = performance.now();
  flushSync(() => r.root.render(<Markdown text={text} />));
  void r.el.offsetHeight;
  const renderMs = performance.now() - t0;
  r.done();
  return { parseMs, renderMs };
}

function hostileInline(n: number): number {
  const text = '**a ['.repeat(n) + '`'.repeat(n) + '_x*y'.repeat(n);
  const t0 = performance.now();
  parseInline(text);
  return performance.now() - t0;
}

// ------------------------------------------------ the reply pipeline, end to end

const nextPaint = () => new Promise<void>((r) => requestAnimationFrame(() => r()));

/**
 * The reply path as the application runs it: events go through the stream manager
 * and the reply runner into a chat tree held in React state, and the transcript
 * draws it. `perTask` deltas arrive in each task, a task every `intervalMs`, as
 * chunks read from a stream would; `perTask` of 0 delivers every delta in one task.
 * `coalesce` false writes every delta to the tree at once, as without frame coalescing.
 * `bare` draws the reply as one plain text node instead of the transcript: the floor,
 * what showing the text grow costs the page whatever renders it.
 * `preparePipeline` mounts the chat; `runPipeline` streams the reply and resolves once
 * its final text is painted, so the caller can read the main thread's busy time
 * around that alone.
 */
let pipeline: (() => Promise<PipelineRun>) | null = null;

interface PipelineRun {
  wallMs: number;
  frames: number;
  commits: number;
  deltas: number;
}

async function preparePipeline(
  text: string,
  delta: number,
  perTask: number,
  intervalMs: number,
  coalesce: boolean,
  bare = false,
): Promise<void> {
  const chatId = 'c';
  const tree: ChatTree = {
    activeWorkspaceId: 'w',
    activeChatId: chatId,
    workspaces: [
      {
        id: 'w',
        name: 'W',
        chats: [
          {
            id: chatId,
            title: 'Bench',
            turns: [
              { id: 'u', role: 'user', content: 'Explain the posting.' },
              { id: 'a', role: 'assistant', content: '', pending: true },
            ],
          },
        ],
      },
    ],
  };
  const deltas: string[] = [];
  for (let n = 0; n < text.length; n += delta) deltas.push(text.slice(n, n + delta));
  let setTree: (fn: (t: ChatTree | null) => ChatTree | null) => void = () => {};
  const immediate: FrameScheduler = (f) => f();
  const manager = new ChatStreamManager({
    setChatTree: () => setTree,
    scheduleFrame: coalesce ? undefined : immediate,
    client: () => ({
      chat: (_req, onEvent) =>
        new Promise<string>((resolve) => {
          let i = 0;
          const step = () => {
            const end = perTask > 0 ? Math.min(deltas.length, i + perTask) : deltas.length;
            for (; i < end; i++) onEvent({ kind: 'assistant', text: deltas[i]!, step: 0 });
            if (i < deltas.length) return void setTimeout(step, intervalMs);
            onEvent({ kind: 'done', text: '', steps: 1 });
            resolve(text);
          };
          step();
        }),
    }),
  });
  let commits = 0;
  function Root() {
    const [t, set] = useState<ChatTree | null>(tree);
    setTree = set;
    const snap = useSyncExternalStore(manager.subscribe, manager.getSnapshot);
    const turns = t?.workspaces[0]?.chats[0]?.turns ?? [];
    useLayoutEffect(() => {
      commits++;
    });
    if (bare)
      return (
        <div className="turn--assistant" aria-busy={turns[1]?.pending ? true : undefined}>
          <p className="md">{turns[1]?.content}</p>
        </div>
      );
    return (
      <TranscriptList
        turns={turns}
        renderTurn={(turn, i) => (
          <TurnView
            turn={turn}
            isLast={i === turns.length - 1}
            busy={snap.streams[chatId] === 'running'}
            onRegenerate={noop}
            systemLabelForId={label}
          />
        )}
      />
    );
  }
  const ref = fresh();
  flushSync(() => ref.root.render(<Markdown text={text} />));
  const want = ref.el.textContent;
  ref.done();
  const r = fresh();
  flushSync(() => r.root.render(<Root />));
  await nextPaint();
  await nextPaint();
  pipeline = () => run();
  async function run(): Promise<PipelineRun> {
    commits = 0;
    let frames = 0;
    let counting = true;
    const countFrames = () => {
      if (!counting) return;
      frames++;
      requestAnimationFrame(countFrames);
    };
    requestAnimationFrame(countFrames);
    const t0 = performance.now();
    await runReplyStream(manager, chatId, 'a', { messages: [] });
    // The settled turn has no busy mark; once it is committed, the next frame paints it.
    while (r.el.querySelector('[aria-busy]')) await nextPaint();
    await nextPaint();
    const wallMs = performance.now() - t0;
    counting = false;
    if (!bare && r.el.querySelector('.turn--assistant .md')?.textContent !== want)
      throw new Error('the final text is not what one render shows');
    r.done();
    return { wallMs, frames, commits, deltas: deltas.length };
  }
}

function runPipeline(): Promise<PipelineRun> {
  const run = pipeline;
  pipeline = null;
  if (!run) throw new Error('preparePipeline first');
  return run();
}

/** Waits `ms` doing nothing: the idle main-thread cost of that much time. */
function idle(ms: number): Promise<void> {
  return new Promise((r) => setTimeout(r, ms));
}

function openLongChat(count: number): Promise<{ ms: number; nodes: number }> {
  const turns: ChatTurn[] = [];
  for (let i = 0; i < count; i++) {
    turns.push(
      i % 2 === 0
        ? {
            id: `u${i}`,
            role: 'user',
            content: `Question ${i}: which company codes post to ledger 0L?`,
          }
        : {
            id: `a${i}`,
            role: 'assistant',
            content: `Answer ${i}: company code **1000** posts to \`0L\`.\n\n- first point\n- second point\n\nSee [docs](https://example.com/${i}).`,
            tools: [
              {
                toolCallId: `c${i}`,
                toolName: 'GetTable',
                args: { table_name: 'T001' },
                result: 'rows',
              },
            ],
          },
    );
  }
  const scroller = document.createElement('div');
  scroller.style.cssText = 'height:800px;overflow:auto';
  document.body.appendChild(scroller);
  const root = createRoot(scroller);
  const t0 = performance.now();
  flushSync(() =>
    root.render(
      <TranscriptList
        turns={turns}
        renderTurn={(t, i) => (
          <TurnView
            turn={t}
            isLast={i === turns.length - 1}
            busy={false}
            onRegenerate={noop}
            systemLabelForId={label}
          />
        )}
      />,
    ),
  );
  scroller.scrollTop = scroller.scrollHeight;
  void scroller.offsetHeight;
  const ms = performance.now() - t0;
  const nodes = document.getElementsByTagName('*').length;
  return new Promise((resolve) =>
    requestAnimationFrame(() => {
      root.unmount();
      scroller.remove();
      resolve({ ms, nodes });
    }),
  );
}

// Every transcript piece once, to look at.
function mountGallery() {
  const turns: ChatTurn[] = [
    { id: 'u1', role: 'user', content: 'Which company codes post to ledger 0L?' },
    {
      id: 'a1',
      role: 'assistant',
      content:
        '## Company codes\n\nCompany code **1000** posts to `0L`.\n\n- first\n- second\n\n```abap\nSELECT * FROM t001.\n```\n\n```html-report title="Ledger report"\n<h1>x</h1>\n```',
      tools: [
        {
          toolCallId: 'c1',
          toolName: 'GetTable',
          args: { table_name: 'T001' },
          result: 'rows',
          systemId: 'S4H',
        },
        {
          toolCallId: 'c2',
          toolName: 'RunQuery',
          args: { sql_query: 'SELECT bukrs FROM t001' },
          result: 'bad',
          isError: true,
        },
        {
          toolCallId: 'c3',
          toolName: 'DeleteObject',
          args: { name: 'ZTEST' },
          result: 'no',
          denied: true,
        },
      ],
    },
    {
      id: 'a2',
      role: 'assistant',
      content: '1. Read T001\n2. Compare',
      plan: { text: '1. Read T001\n2. Compare', status: 'pending' },
    },
    {
      id: 'a3',
      role: 'assistant',
      content: '',
      invite: {
        proposal: {
          kind: 'skill',
          id: 's',
          title: 'Pricing',
          icon: '💶',
          reason: 'Pricing question',
          confidence: 0.87,
        },
        status: 'pending',
      },
    },
    { id: 'a4', role: 'assistant', content: 'Half an answer', stopped: true },
    {
      id: 'a5',
      role: 'assistant',
      content: 'Streaming',
      pending: true,
      tools: [{ toolCallId: 'c9', toolName: 'GetClass', args: { name: 'ZCL_FOO' } }],
    },
  ];
  createRoot(host).render(
    <div style={{ maxWidth: 760, margin: '0 auto', padding: 16 }}>
      <TranscriptList
        turns={turns}
        renderTurn={(t, i) => (
          <TurnView
            turn={t}
            isLast={i === turns.length - 1}
            busy={false}
            onRegenerate={noop}
            systemLabelForId={label}
            onApprovePlan={noop}
            onCancelPlan={noop}
            onAcceptInvite={noop}
            onDismissInvite={noop}
          />
        )}
      />
    </div>,
  );
}

// A long chat in its own scroller, scrolled to the newest turn.
function mountLong() {
  const turns: ChatTurn[] = Array.from({ length: 2000 }, (_, i) => ({
    id: `t${i}`,
    role: i % 2 ? 'assistant' : 'user',
    content: `Message number ${i}`,
  }));
  function Long() {
    const ref = useRef<HTMLDivElement>(null);
    useLayoutEffect(() => {
      const el = ref.current!;
      el.scrollTop = el.scrollHeight;
    }, []);
    return (
      <div ref={ref} id="scroller" style={{ height: 600, overflow: 'auto' }}>
        <TranscriptList
          turns={turns}
          scrollRef={ref}
          renderTurn={(t, i) => (
            <TurnView
              turn={t}
              isLast={i === turns.length - 1}
              busy={false}
              onRegenerate={noop}
              systemLabelForId={label}
            />
          )}
        />
      </div>
    );
  }
  createRoot(host).render(<Long />);
}

if (mode === 'report') mountReport();
if (mode === 'long') mountLong();
if (mode === 'gallery') mountGallery();
window.__transcriptBench = {
  reply,
  renderOnce,
  streamAll,
  streamFloor,
  streamMarkdown,
  streamParse,
  markdownThroughput,
  hostileInline,
  openLongChat,
  preparePipeline,
  runPipeline,
  idle,
} as never;
document.title = `harness ready (${mode})`;

// The demo bridge of the application benchmarks: the real demo client with the bench's own
// data, chosen by page parameters: `turns` (a chat of that many turns, open), `deltas` and
// `rate` (every reply is a scripted one of that many deltas at that many a second), `flows=1`
// (two more published flows: 50 nodes / 59 edges and 500 nodes / 600 edges).
import type {
  ChatEvent,
  ChatRequest,
  ChatTree,
  ChatTurn,
  Client,
  FlowWireDef,
} from '../../../src/api';
import { createDemoClient as createRealDemoClient } from '../../../src/demoClient';
import { generateFlow } from '../shared/flowData';

const BENCH_FLOWS = [
  { id: 'flow-bench-50', name: 'Bench flow 50', nodes: 50, extra: 10 },
  { id: 'flow-bench-500', name: 'Bench flow 500', nodes: 500, extra: 101 },
];

declare global {
  interface Window {
    /** The scripted reply's progress: deltas written, and when the last was. */
    __benchReply?: { count: number; done: boolean };
  }
}

function longChat(n: number): ChatTurn[] {
  const turns: ChatTurn[] = [];
  for (let i = 0; i < n; i++) {
    const user = i % 2 === 0;
    turns.push({
      id: 't-' + i.toString(16).padStart(12, '0'),
      role: user ? 'user' : 'assistant',
      content: user
        ? `Question ${i}: how many company codes are in T001 on DEV?`
        : `**Answer ${i}:** T001 holds 2 company codes.\n\n- 1000 Hamburg\n- 1100 Berlin\n\nSee \`BUKRS\` for details.`,
    });
  }
  return turns;
}

const WORDS = 'the company code 1000 posts to ledger 0L and the fiscal year variant K4 '.split(' ');

/** A reply of `deltas` deltas, `rate` a second, each a few words of Markdown. */
function scriptedReply(deltas: number, rate: number) {
  return (_req: ChatRequest, onEvent: (e: ChatEvent) => void, signal?: AbortSignal) =>
    new Promise<string>((resolve) => {
      const progress = { count: 0, done: false };
      window.__benchReply = progress;
      let text = '';
      const timer = setInterval(() => {
        if (signal?.aborted || progress.count >= deltas) {
          clearInterval(timer);
          progress.done = true;
          onEvent({ kind: 'done', text } as ChatEvent);
          resolve(text);
          return;
        }
        const i = progress.count++;
        const piece = (i % 40 === 39 ? '\n\n' : '') + WORDS[i % WORDS.length] + ' ';
        text += piece;
        onEvent({ kind: 'assistant', text: piece, step: 0 });
      }, 1000 / rate);
    });
}

export function createDemoClient(params: URLSearchParams): Client {
  const client = createRealDemoClient(params);
  const n = Number(params.get('turns') ?? '0');
  const now = new Date().toISOString();
  // The demo bridge keeps its saved chats in a field the client interface does not show.
  (client as unknown as { savedChats: ChatTree }).savedChats = {
    workspaces: [
      {
        id: 'ws-bench',
        name: 'Workspace',
        createdAt: now,
        updatedAt: now,
        chats: [
          {
            id: 'chat-bench',
            title: 'Long chat',
            createdAt: now,
            updatedAt: now,
            turns: longChat(n),
          },
        ],
      },
    ],
    activeWorkspaceId: 'ws-bench',
    activeChatId: 'chat-bench',
  };
  if (params.get('flows') === '1') {
    const store = (client as unknown as { flows: FlowWireDef[] }).flows;
    for (const f of BENCH_FLOWS)
      store.push(generateFlow(f.nodes, f.extra, { id: f.id, name: f.name }) as FlowWireDef);
  }
  const deltas = Number(params.get('deltas') ?? '0');
  if (deltas > 0) client.chat = scriptedReply(deltas, Number(params.get('rate') ?? '50'));
  return client;
}

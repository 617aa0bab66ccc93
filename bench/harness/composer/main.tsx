// Harness page of the composer benchmark: the real application on the demo bridge, with a
// generated chat of `?turns=` turns open.
import { createRoot } from 'react-dom/client';
import '../../../src/styles/index.css';
import App from '../../../src/App';
import type { ChatTree, ChatTurn } from '../../../src/api';
import { createDemoClient } from '../../../src/demoClient';
import { readPageFlags } from '../../../src/frame/developerMode';

const params = new URLSearchParams(location.search);
const n = Number(params.get('turns') ?? '0');
const turns: ChatTurn[] = [];
for (let i = 0; i < n; i++) {
  const user = i % 2 === 0;
  turns.push({
    id: 't-' + i.toString(16).padStart(12, '0'),
    role: user ? 'user' : 'assistant',
    content: user
      ? 'Question ' + i + ': how many company codes are in T001 on DEV?'
      : '**Answer ' +
        i +
        ':** T001 holds 2 company codes.\n\n- 1000 Hamburg\n- 1100 Berlin\n\nSee `BUKRS` for details.',
  });
}
const client = createDemoClient(new URLSearchParams('demo=1'));
const now = new Date().toISOString();
// The demo bridge keeps its saved chats in a field the client interface does not show.
(client as unknown as { savedChats: ChatTree }).savedChats = {
  workspaces: [
    {
      id: 'ws-bench',
      name: 'Workspace',
      createdAt: now,
      updatedAt: now,
      chats: [{ id: 'chat-bench', title: 'Long chat', createdAt: now, updatedAt: now, turns }],
    },
  ],
  activeWorkspaceId: 'ws-bench',
  activeChatId: 'chat-bench',
};
createRoot(document.getElementById('root')!).render(
  <App client={client} flags={readPageFlags('?demo=1')} />,
);

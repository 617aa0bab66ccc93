import { fireEvent, render, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Chat, ChatTree } from '../../api';
import { ToastProvider } from '../../kit';
import { WorkspacePanel, type WorkspacePanelProps } from './WorkspacePanel';

const daysAgo = (n: number) => new Date(Date.now() - n * 86_400_000).toISOString();
const chat = (id: string, title: string, age: number): Chat => ({
  id,
  title,
  turns: [],
  updatedAt: daysAgo(age),
});

function tree(): ChatTree {
  return {
    activeWorkspaceId: 'w1',
    activeChatId: 'c1',
    workspaces: [
      {
        id: 'w1',
        name: 'Sales',
        chats: [chat('c1', 'Today chat', 0), chat('c2', 'Old chat', 20), chat('c3', 'Older', 20)],
      },
      { id: 'w2', name: 'Empty', chats: [] },
      { id: 'w3', name: 'Solo', chats: [chat('s1', 'Only', 0)] },
    ],
  };
}

function setup(over: Partial<WorkspacePanelProps> = {}) {
  const calls: string[] = [];
  const log =
    (name: string) =>
    (...a: unknown[]) =>
      calls.push([name, ...a].join(':'));
  const props: WorkspacePanelProps = {
    tree: tree(),
    activeWorkspaceId: 'w1',
    activeChatId: 'c1',
    onSelectWorkspace: log('selectWs'),
    onCreateWorkspace: log('createWs'),
    onRenameWorkspace: log('renameWs'),
    onDeleteWorkspace: log('deleteWs'),
    onSelectChat: log('selectChat'),
    onCreateChat: log('createChat'),
    onRenameChat: log('renameChat'),
    onDeleteChat: log('deleteChat'),
    onChatSeen: log('seen'),
    ...over,
  };
  const utils = render(
    <ToastProvider>
      <WorkspacePanel {...props} />
    </ToastProvider>,
  );
  const rerender = (p: Partial<WorkspacePanelProps>) =>
    utils.rerender(
      <ToastProvider>
        <WorkspacePanel {...props} {...p} />
      </ToastProvider>,
    );
  return { calls, rerender, props };
}

const groupHead = (label: RegExp) => screen.getByRole('button', { name: label });

beforeEach(() => localStorage.clear());

describe('WorkspacePanel groups', () => {
  it('opens recent groups and closes older ones by default', () => {
    setup();
    expect(groupHead(/^Today\s*·/)).toHaveAttribute('aria-expanded', 'true');
    expect(groupHead(/^Previous 30 Days\s*·/)).toHaveAttribute('aria-expanded', 'false');
    expect(groupHead(/^Previous 30 Days\s*·/)).toHaveTextContent('Previous 30 Days · 2');
    expect(screen.queryByRole('button', { name: 'Old chat' })).toBeNull();
  });

  it('keeps the group of the active chat open, and remembers the choice per workspace', () => {
    const { rerender } = setup();
    fireEvent.click(groupHead(/^Today\s*·/));
    expect(groupHead(/^Today\s*·/)).toHaveAttribute('aria-expanded', 'true');
    expect(JSON.parse(localStorage.getItem('tovi.chatGroups.w1')!)).toEqual({
      expanded: { today: false },
    });
    rerender({ activeChatId: 'c2' });
    expect(groupHead(/^Today\s*·/)).toHaveAttribute('aria-expanded', 'false');
    expect(groupHead(/^Previous 30 Days\s*·/)).toHaveAttribute('aria-expanded', 'true');

    rerender({ activeWorkspaceId: 'w3', activeChatId: '' });
    expect(groupHead(/^Today\s*·/)).toHaveAttribute('aria-expanded', 'true');
  });

  it('reads a stored choice back after a reload', () => {
    localStorage.setItem('tovi.chatGroups.w1', JSON.stringify({ expanded: { prev30: true } }));
    setup();
    expect(screen.getByRole('button', { name: 'Old chat' })).toBeInTheDocument();
  });

  it('switches and creates through the workspace bar and the new-chat button', () => {
    const { calls } = setup();
    const select = screen.getByRole('combobox', { name: 'Workspace' });
    expect(select).toHaveValue('w1');
    fireEvent.change(select, { target: { value: 'w3' } });
    fireEvent.click(screen.getByRole('button', { name: 'New workspace' }));
    fireEvent.click(screen.getByRole('button', { name: '+ New chat' }));
    expect(calls).toEqual(['selectWs:w3', 'createWs', 'createChat']);
  });

  it('opens a chat after telling the root it was seen', () => {
    const { calls } = setup();
    fireEvent.click(screen.getByRole('button', { name: 'Today chat' }));
    expect(calls).toEqual(['seen:c1', 'selectChat:c1']);
  });

  it('shows at most one dot, the working one first', () => {
    setup({
      isChatStreaming: (id) => id === 'c1',
      hasChatNewActivity: () => true,
      activeChatId: 'c2',
    });
    const row = screen.getByRole('button', { name: /^Today chat/ });
    expect(within(row).getByRole('img', { name: 'generating' })).toBeInTheDocument();
    expect(within(row).queryByRole('img', { name: 'new activity' })).toBeNull();
    expect(
      within(screen.getByRole('button', { name: /^Old chat/ })).getByRole('img', {
        name: 'new activity',
      }),
    ).toBeInTheDocument();
  });
});

describe('WorkspacePanel rename', () => {
  it.each([
    ['trims the new name', '  Q3 pricing  ', ['renameChat:c1:Q3 pricing']],
    ['renames nothing for blanks', '   ', []],
  ])('%s', (_n, typed, want) => {
    const { calls } = setup();
    fireEvent.click(screen.getByRole('button', { name: 'Rename chat Today chat' }));
    const field = screen.getByRole('textbox', { name: 'Chat title' });
    expect(field).toHaveFocus();
    fireEvent.change(field, { target: { value: typed } });
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(calls).toEqual(want);
    expect(screen.queryByRole('textbox')).toBeNull();
  });

  it('commits on blur, cancels on Escape, and starts on double click', () => {
    const { calls } = setup();
    fireEvent.click(screen.getByRole('button', { name: 'Rename workspace' }));
    const field = screen.getByRole('textbox', { name: 'Workspace name' });
    expect(field).toHaveValue('Sales');
    fireEvent.change(field, { target: { value: 'Pricing' } });
    fireEvent.blur(field);
    fireEvent.doubleClick(screen.getByRole('button', { name: 'Today chat' }));
    const chatField = screen.getByRole('textbox', { name: 'Chat title' });
    fireEvent.change(chatField, { target: { value: 'Nope' } });
    fireEvent.keyDown(chatField, { key: 'Escape' });
    expect(calls).toEqual(['renameWs:w1:Pricing']);
  });

  it('gives the focus back to the row when Enter or Escape ends the edit', () => {
    setup();
    fireEvent.click(screen.getByRole('button', { name: 'Rename chat Today chat' }));
    fireEvent.keyDown(screen.getByRole('textbox', { name: 'Chat title' }), { key: 'Enter' });
    expect(screen.getByRole('button', { name: 'Today chat' })).toHaveFocus();
    fireEvent.click(screen.getByRole('button', { name: 'Rename workspace' }));
    fireEvent.keyDown(screen.getByRole('textbox', { name: 'Workspace name' }), { key: 'Escape' });
    expect(screen.getByRole('combobox', { name: 'Workspace' })).toHaveFocus();
  });
});

describe('WorkspacePanel delete', () => {
  it.each([
    ['w1', 'Sales', 'Delete workspace "Sales" and its 3 chats? This cannot be undone.'],
    ['w3', 'Solo', 'Delete workspace "Solo" and its 1 chat? This cannot be undone.'],
    ['w2', 'Empty', 'Delete workspace "Empty"?'],
  ])('asks before deleting workspace %s', (id, name, message) => {
    const { calls } = setup({ activeWorkspaceId: id });
    fireEvent.click(screen.getByRole('button', { name: `Delete workspace ${name}` }));
    const dialog = screen.getByRole('alertdialog', { name: 'Delete workspace?' });
    expect(dialog).toHaveTextContent(message);
    expect(calls).toEqual([]);
    fireEvent.click(within(dialog).getByRole('button', { name: /Delete/ }));
    expect(calls).toEqual([`deleteWs:${id}`]);
    expect(screen.getByText(`Workspace "${name}" deleted`)).toBeInTheDocument();
  });

  it('deletes a chat only once confirmed', () => {
    const { calls } = setup();
    fireEvent.click(screen.getByRole('button', { name: 'Delete chat Today chat' }));
    const dialog = screen.getByRole('alertdialog', { name: 'Delete chat?' });
    expect(dialog).toHaveTextContent('Delete chat "Today chat"? This cannot be undone.');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    expect(calls).toEqual([]);
    fireEvent.click(screen.getByRole('button', { name: 'Delete chat Today chat' }));
    fireEvent.click(
      within(screen.getByRole('alertdialog')).getByRole('button', { name: /Delete/ }),
    );
    expect(calls).toEqual(['deleteChat:c1']);
    expect(screen.getByText('Chat "Today chat" deleted')).toBeInTheDocument();
  });

  it('keeps the chat count taken when the button was pressed', () => {
    const { rerender } = setup();
    fireEvent.click(screen.getByRole('button', { name: 'Delete workspace Sales' }));
    const t = tree();
    t.workspaces[0]!.chats.push(chat('c9', 'New', 0));
    rerender({ tree: t });
    expect(screen.getByRole('alertdialog')).toHaveTextContent('and its 3 chats?');
  });
});

it('draws nothing without workspaces', () => {
  vi.spyOn(console, 'error');
  const { container } = render(
    <WorkspacePanel
      {...({} as WorkspacePanelProps)}
      tree={{ workspaces: [], activeWorkspaceId: '', activeChatId: '' }}
    />,
  );
  expect(container).toBeEmptyDOMElement();
});

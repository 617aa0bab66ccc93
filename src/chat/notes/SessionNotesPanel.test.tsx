import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Note, NoteSummary } from '../../api';
import { NOTE_URL_REVOKE_MS } from './SessionNotesBody';
import { SessionNotesPanel } from './SessionNotesPanel';

function notesClient(
  list: NoteSummary[] = [{ name: 'plan', category: 'todo', summary: 'first line' }],
) {
  return {
    sessionNotes: vi.fn(async (_chatId: string) => list),
    sessionNote: vi.fn(async (_chatId: string, name: string): Promise<Note> => ({
      name,
      content: '# Plan\nbody',
    })),
    deleteSessionNote: vi.fn(async () => {}),
  };
}

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function openNote(c: ReturnType<typeof notesClient>, chatId = 'chat-1') {
  render(<SessionNotesPanel client={c} chatId={chatId} turnCount={0} />);
  fireEvent.click(await screen.findByRole('button', { name: 'Session notes (1)' }));
  fireEvent.click(await screen.findByRole('button', { name: /plan/ }));
  await screen.findByText('body');
}

describe('session notes', () => {
  it('reads nothing for an empty chat id', async () => {
    const c = notesClient();
    render(<SessionNotesPanel client={c} chatId="" />);
    expect(screen.getByRole('button', { name: 'Session notes (0)' })).toBeTruthy();
    expect(c.sessionNotes).not.toHaveBeenCalled();
  });

  it('re-reads the list when a reply completes and keeps rows on a failed read', async () => {
    const c = notesClient();
    const { rerender } = render(<SessionNotesPanel client={c} chatId="chat-1" turnCount={1} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Session notes (1)' }));
    c.sessionNotes.mockRejectedValueOnce(new Error('session notes: 503'));
    rerender(<SessionNotesPanel client={c} chatId="chat-1" turnCount={2} />);
    await screen.findByText('session notes: 503');
    expect(screen.getByText('first line')).toBeTruthy();
    expect(c.sessionNotes).toHaveBeenCalledTimes(2);
  });

  it('deletes on the second click and removes the row without reading the list again', async () => {
    const c = notesClient();
    await openNote(c);
    fireEvent.click(screen.getByRole('button', { name: 'Delete note' }));
    // Each swap keeps the keyboard focus on the control that replaced the pressed one.
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Confirm delete' }));
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Delete note' }));
    expect(c.deleteSessionNote).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'Delete note' }));
    fireEvent.click(screen.getByRole('button', { name: 'Confirm delete' }));
    await screen.findByText('No notes yet for this chat.');
    expect(c.deleteSessionNote).toHaveBeenCalledWith('chat-1', 'plan');
    expect(c.sessionNotes).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('button', { name: 'Close note' })).toBeNull();
  });

  it('keeps acting on the open note of its own chat after a chat switch', async () => {
    const c = notesClient();
    const { rerender } = render(<SessionNotesPanel client={c} chatId="chat-1" />);
    fireEvent.click(await screen.findByRole('button', { name: 'Session notes (1)' }));
    fireEvent.click(await screen.findByRole('button', { name: /plan/ }));
    await screen.findByText('body');
    rerender(<SessionNotesPanel client={c} chatId="chat-2" />);
    await waitFor(() => expect(c.sessionNotes).toHaveBeenLastCalledWith('chat-2'));
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    await waitFor(() => expect(c.sessionNote).toHaveBeenLastCalledWith('chat-1', 'plan'));
    fireEvent.click(screen.getByRole('button', { name: 'Delete note' }));
    fireEvent.click(screen.getByRole('button', { name: 'Confirm delete' }));
    await waitFor(() => expect(c.deleteSessionNote).toHaveBeenCalledWith('chat-1', 'plan'));
  });

  it('never lists the previous chat’s rows after the new chat’s read failed', async () => {
    const c = notesClient();
    const { rerender } = render(<SessionNotesPanel client={c} chatId="chat-1" />);
    fireEvent.click(await screen.findByRole('button', { name: 'Session notes (1)' }));
    c.sessionNotes.mockRejectedValueOnce(new Error('session notes: 503'));
    rerender(<SessionNotesPanel client={c} chatId="chat-2" />);
    await screen.findByText('session notes: 503');
    expect(screen.queryByText('first line')).toBeNull();
    expect(screen.getByRole('button', { name: 'Session notes (0)' })).toBeTruthy();
  });

  it('leaves a note opened while another was being deleted open', async () => {
    const c = notesClient([
      { name: 'plan', summary: 'first line' },
      { name: 'log', summary: 'second' },
    ]);
    let finish!: () => void;
    c.deleteSessionNote.mockImplementationOnce(() => new Promise<void>((r) => (finish = r)));
    render(<SessionNotesPanel client={c} chatId="chat-1" />);
    fireEvent.click(await screen.findByRole('button', { name: 'Session notes (2)' }));
    fireEvent.click(await screen.findByRole('button', { name: /plan/ }));
    await screen.findByText('body');
    fireEvent.click(screen.getByRole('button', { name: 'Delete note' }));
    fireEvent.click(screen.getByRole('button', { name: 'Confirm delete' }));
    fireEvent.click(screen.getByRole('button', { name: /log/ }));
    await act(async () => finish());
    expect(screen.getByRole('button', { name: 'Session notes (1)' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Close note' })).toBeTruthy();
    expect(screen.getByText('log', { selector: 'strong' })).toBeTruthy();
  });

  it('keeps the open note when the panel is collapsed and opened again', async () => {
    const c = notesClient();
    await openNote(c);
    const head = screen.getByRole('button', { name: 'Session notes (1)' });
    fireEvent.click(head);
    expect(head.getAttribute('aria-expanded')).toBe('false');
    expect(screen.queryByText('body')).toBeNull();
    fireEvent.click(head);
    expect(screen.getByText('body')).toBeTruthy();
    expect(c.sessionNote).toHaveBeenCalledTimes(1);
  });

  it('keeps the new tab’s address alive long enough to load', async () => {
    const c = notesClient();
    await openNote(c);
    vi.useFakeTimers();
    const create = vi.fn(() => 'blob:note');
    const revoke = vi.fn();
    Object.assign(URL, { createObjectURL: create, revokeObjectURL: revoke });
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    fireEvent.click(screen.getByRole('button', { name: 'Open' }));
    expect(open).toHaveBeenCalledWith('blob:note', '_blank', 'noopener');
    act(() => vi.advanceTimersByTime(NOTE_URL_REVOKE_MS - 1));
    expect(revoke).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(revoke).toHaveBeenCalledWith('blob:note');
  });

  it('offers Retry after a failed read and keeps Open disabled', async () => {
    const c = notesClient();
    c.sessionNote.mockRejectedValueOnce(new Error('session note: 404'));
    render(<SessionNotesPanel client={c} chatId="chat-1" />);
    fireEvent.click(await screen.findByRole('button', { name: 'Session notes (1)' }));
    fireEvent.click(await screen.findByRole('button', { name: /plan/ }));
    await screen.findByText('session note: 404');
    expect((screen.getByRole('button', { name: 'Open' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    await screen.findByText('body');
  });
});

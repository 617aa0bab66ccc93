import { act, createEvent, fireEvent, render, screen } from '@testing-library/react';
import { createRef } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { ValueStore } from '../../kit';
import { ChatComposer, type ChatComposerProps } from './ChatComposer';

function props(over: Partial<ChatComposerProps> = {}): ChatComposerProps {
  return {
    draft: new ValueStore(''),
    textareaRef: createRef<HTMLTextAreaElement>(),
    fileInputRef: createRef<HTMLInputElement>(),
    placeholder: 'Ask',
    busy: false,
    onSend: vi.fn(),
    onStop: vi.fn(),
    sendDisabledReason: '',
    attachments: [],
    onRemoveAttachment: vi.fn(),
    onPickFiles: vi.fn(),
    addMenu: { skills: [], agents: [] },
    systems: [],
    selectedSystemIds: [],
    onSystemIdsChange: vi.fn(),
    onAddSystem: vi.fn(),
    onClearAutoSkill: vi.fn(),
    planMode: false,
    onPlanModeChange: vi.fn(),
    autoSkillEnabled: true,
    onToggleAutoSkill: vi.fn(),
    model: { value: '', groups: [], triggerModel: 'Default', onChange: vi.fn() },
    ...over,
  };
}

const input = () => screen.getByRole('textbox', { name: 'Message the assistant' });

describe('composer keys and buttons', () => {
  it('sends on Enter even with an empty draft, never on Shift+Enter', () => {
    const p = props({ sendDisabledReason: 'Type a message' });
    render(<ChatComposer {...p} />);
    const shift = createEvent.keyDown(input(), { key: 'Enter', shiftKey: true });
    fireEvent(input(), shift);
    expect(shift.defaultPrevented).toBe(false);
    expect(p.onSend).not.toHaveBeenCalled();
    fireEvent.keyDown(input(), { key: 'Enter' });
    expect(p.onSend).toHaveBeenCalledTimes(1);
    const send = screen.getByRole('button', { name: 'Send' }) as HTMLButtonElement;
    expect(send.disabled).toBe(true);
    expect(send.getAttribute('title')).toBe('Type a message');
    expect(screen.getByText('Type a message').id).toBe(send.getAttribute('aria-describedby'));
  });

  it('offers Stop while busy, enabled whatever the reason', () => {
    const p = props({ busy: true, sendDisabledReason: 'Type a message' });
    render(<ChatComposer {...p} />);
    const stop = screen.getByRole('button', { name: 'Stop' }) as HTMLButtonElement;
    expect(stop.disabled).toBe(false);
    fireEvent.click(stop);
    expect(p.onStop).toHaveBeenCalled();
    expect((input() as HTMLTextAreaElement).disabled).toBe(true);
  });
});

describe('draft', () => {
  it('writes what is typed, shows writes from elsewhere, and keeps the placeholder for empty', () => {
    const draft = new ValueStore('kept');
    render(<ChatComposer {...props({ draft })} />);
    const area = input() as HTMLTextAreaElement;
    expect(area.value).toBe('kept');
    expect(area.getAttribute('placeholder')).toBeNull();
    fireEvent.change(area, { target: { value: 'kept and typed' } });
    expect(draft.getSnapshot()).toBe('kept and typed');
    act(() => draft.set(''));
    expect(area.value).toBe('');
    expect(area.getAttribute('placeholder')).toBe('Ask');
    act(() => draft.set('from a starter'));
    expect(area.value).toBe('from a starter');
  });
});

describe('files', () => {
  const file = new File(['x'], 'a.png', { type: 'image/png' });

  it('attaches pasted files without inserting text', () => {
    const p = props();
    render(<ChatComposer {...p} />);
    const withFiles = createEvent.paste(input(), {
      clipboardData: { files: [file], types: ['Files'] },
    });
    fireEvent(input(), withFiles);
    expect(withFiles.defaultPrevented).toBe(true);
    expect(p.onPickFiles).toHaveBeenCalledWith([file]);
    const text = createEvent.paste(input(), {
      clipboardData: { files: [], types: ['text/plain'] },
    });
    fireEvent(input(), text);
    expect(text.defaultPrevented).toBe(false);
  });

  it('keeps the drop highlight across child boundaries and ignores text drags', () => {
    const p = props();
    const { container } = render(<ChatComposer {...p} />);
    const form = container.querySelector('form')!;
    const files = { types: ['Files'], files: [file] };
    fireEvent.dragEnter(form, { dataTransfer: files });
    fireEvent.dragEnter(input(), { dataTransfer: files });
    fireEvent.dragLeave(form, { dataTransfer: files });
    expect(form.classList.contains('is-dropping')).toBe(true);
    fireEvent.drop(input(), { dataTransfer: files });
    expect(form.classList.contains('is-dropping')).toBe(false);
    expect(p.onPickFiles).toHaveBeenCalledWith([file]);
    fireEvent.dragEnter(form, { dataTransfer: { types: ['text/plain'], files: [] } });
    expect(form.classList.contains('is-dropping')).toBe(false);
  });

  it('delivers the same file chosen twice in a row', () => {
    const p = props();
    render(<ChatComposer {...p} />);
    const picker = screen.getByLabelText('Attach files') as HTMLInputElement;
    fireEvent.change(picker, { target: { files: [file] } });
    fireEvent.change(picker, { target: { files: [file] } });
    expect(p.onPickFiles).toHaveBeenCalledTimes(2);
    expect(picker.value).toBe('');
  });
});

describe('context row', () => {
  it('orders chips and keeps an unknown connector id when another is removed', () => {
    const p = props({
      attachments: [{ name: 'notes.txt', ocrPending: true }],
      systems: [{ id: 'sys-qa', name: 'QA', client: '200' }],
      selectedSystemIds: ['gone', 'sys-qa'],
      addMenu: {
        skills: [],
        agents: [],
        connectors: [{ id: 'c1', name: '', kind: 'mcp', enabled: true, ready: true }],
        selectedConnectorIds: ['missing', 'c1'],
      },
      onConnectorIdsChange: vi.fn(),
      attachedAgents: [{ id: 'a', title: 'Analyst', icon: '', persona: 'analyst' }],
      attachedSkills: [{ id: 's', title: 'Review', icon: '' }],
      planMode: true,
    });
    render(<ChatComposer {...p} />);
    const names = screen
      .getAllByRole('button', { name: /^(remove|Remove|Plan)/ })
      .map((b) => b.getAttribute('aria-label'));
    expect(names).toEqual([
      'remove attachment',
      'Remove QA (200)',
      'Remove c1',
      'Remove agent Analyst',
      'Remove skill Review',
      'Plan mode is on — click to exit',
    ]);
    expect(screen.getByText('reading…')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Remove c1' }));
    expect(p.onConnectorIdsChange).toHaveBeenCalledWith(['missing']);
  });

  it.each([
    ['No connected SAP system — connect one in Settings', 'Connect SAP system', 'Connect system'],
    [undefined, 'Add SAP system', 'System'],
  ])('without systems and hint %j shows %s', (hint, name, text) => {
    render(<ChatComposer {...props({ noConnectedSystemHint: hint })} />);
    expect(screen.getByRole('button', { name }).textContent?.trim()).toBe(text);
  });

  it('shows no gauge without a window', () => {
    render(<ChatComposer {...props({ contextWindow: 0, contextTokens: 10 })} />);
    expect(screen.queryByRole('button', { name: /estimate/ })).toBeNull();
  });
});

describe('focus across a reply', () => {
  it('returns the focus to the text area after a keyboard send once the reply ends', () => {
    const p = props({ draft: new ValueStore('hi') });
    const { rerender } = render(<ChatComposer {...p} />);
    input().focus();
    fireEvent.keyDown(input(), { key: 'Enter' });
    rerender(<ChatComposer {...p} busy />);
    (document.activeElement as HTMLElement | null)?.blur();
    rerender(<ChatComposer {...p} busy={false} />);
    expect(document.activeElement).toBe(input());
  });
});

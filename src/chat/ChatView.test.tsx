import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Attachment, ChatTree, ChatTurn, FileSettings, OCRTextResult } from '../api';
import { FakeBridgeClient } from '../fakeBridge';
import { OverlayProvider, ToastProvider } from '../kit';
import { ChatView, draftAfterSend } from './ChatView';
import { useChatStreams } from './streams';
// Loaded up front, so that the view's lazy side panes settle as soon as they are asked for.
import './panes/SidePanes';
import '../knowledge';

function deferred<T>() {
  let resolve!: (v: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

function Harness({
  client,
  settings,
  turns = [],
  agentIds,
  onLocalModelChanged,
}: {
  client: FakeBridgeClient;
  settings: FileSettings;
  turns?: ChatTurn[];
  agentIds?: string[];
  onLocalModelChanged?: (ref: string) => void;
}) {
  const [tree, setTree] = useState<ChatTree | null>({
    workspaces: [
      { id: 'ws-1', name: 'W', chats: [{ id: 'chat-1', title: 'New chat', turns, agentIds }] },
    ],
    activeWorkspaceId: 'ws-1',
    activeChatId: 'chat-1',
  });
  const streams = useChatStreams({ client, setChatTree: setTree, activeChatId: 'chat-1' });
  const chat = tree!.workspaces[0]!.chats[0]!;
  const setList =
    (field: 'skillIds' | 'agentIds' | 'systemIds' | 'connectorIds') => (ids: string[]) =>
      setTree((t) => {
        if (!t) return t;
        const ws = t.workspaces[0]!;
        const c = { ...ws.chats[0]!, [field]: ids };
        return { ...t, workspaces: [{ ...ws, chats: [c] }] };
      });
  return (
    <ToastProvider>
      <OverlayProvider>
        <ChatView
          client={client}
          chatId="chat-1"
          activeSkills={chat.skillIds ?? []}
          setActiveSkills={setList('skillIds')}
          activeAgents={chat.agentIds ?? []}
          setActiveAgents={setList('agentIds')}
          systemIds={chat.systemIds ?? []}
          setSystemIds={setList('systemIds')}
          connectorIds={chat.connectorIds ?? []}
          setConnectorIds={setList('connectorIds')}
          settings={settings}
          setView={() => {}}
          onOpenSettings={() => {}}
          turns={chat.turns}
          setTurnsFor={streams.setTurnsFor}
          streamChat={streams.streamChat}
          busy={streams.busy('chat-1')}
          stop={() => streams.stop('chat-1')}
          onToggleAutoSkill={() => {}}
          onLocalModelChanged={onLocalModelChanged}
        />
        <output data-testid="turns">
          {JSON.stringify(chat.turns.map((t) => [t.role, t.content]))}
        </output>
      </OverlayProvider>
    </ToastProvider>
  );
}

async function setup(
  opts: ConstructorParameters<typeof FakeBridgeClient>[0] = {},
  turns: ChatTurn[] = [],
) {
  const client = new FakeBridgeClient(opts);
  const settings = await client.getSettings();
  render(<Harness client={client} settings={settings} turns={turns} />);
  const input = screen.getByRole('textbox', { name: 'Message the assistant' });
  return { client, input };
}

const turnsShown = () =>
  JSON.parse(screen.getByTestId('turns').textContent ?? '[]') as [string, string][];

afterEach(() => {
  delete window.__TOVI_NATIVE__;
  vi.restoreAllMocks();
});

describe('sending', () => {
  it('waits for attachment text, sends once, and keeps what was added meanwhile', async () => {
    const { client, input } = await setup();
    const ocr = deferred<OCRTextResult>();
    const ocrSpy = vi.spyOn(client, 'ocrAttachmentText').mockImplementation(() => ocr.promise);
    let n = 0;
    vi.spyOn(client, 'uploadFile').mockImplementation(async (f: File): Promise<Attachment> => ({
      id: `att-${++n}`,
      name: f.name,
      ocrPending: n === 1,
    }));
    const chat = vi.spyOn(client, 'chat');
    const fileInput = screen.getByLabelText('Attach files') as HTMLInputElement;

    fireEvent.change(fileInput, { target: { files: [new File(['%PDF'], 'scan.pdf')] } });
    await screen.findByText('reading…');
    fireEvent.change(input, { target: { value: 'What does it say?' } });
    fireEvent.keyDown(input, { key: 'Enter' });
    fireEvent.keyDown(input, { key: 'Enter' });
    // While the text is extracted nothing is sent; the user keeps working.
    fireEvent.change(input, { target: { value: 'What does it say? Also this' } });
    fireEvent.change(fileInput, { target: { files: [new File(['x'], 'later.txt')] } });
    await screen.findByText('later.txt');
    expect(chat).not.toHaveBeenCalled();

    await act(async () => ocr.resolve({ state: 'done', text: 'INVOICE 42' }));
    await waitFor(() => expect(chat).toHaveBeenCalledTimes(1));
    const req = chat.mock.calls[0]![0];
    expect(req.attachments).toEqual([{ id: 'att-1', name: 'scan.pdf', text: 'INVOICE 42' }]);
    expect(req.messages).toEqual([{ role: 'user', content: 'What does it say?' }]);
    expect((input as HTMLTextAreaElement).value).toBe('Also this');
    expect(screen.queryByText('scan.pdf')).toBeNull();
    expect(screen.getByText('later.txt')).toBeTruthy();
    expect(ocrSpy).toHaveBeenCalled();
    await waitFor(() =>
      expect(turnsShown().at(-1)).toEqual(['assistant', 'T001 has 2 company codes.']),
    );
  });

  it('builds the request from toggles changed just before sending', async () => {
    const { client, input } = await setup();
    const chat = vi.spyOn(client, 'chat');
    fireEvent.click(screen.getByRole('button', { name: 'Run options, 1 active' }));
    fireEvent.click(await screen.findByRole('checkbox', { name: /Web search/ }));
    fireEvent.change(input, { target: { value: 'look it up' } });
    fireEvent.keyDown(input, { key: 'Enter' });
    await waitFor(() => expect(chat).toHaveBeenCalledTimes(1));
    expect(chat.mock.calls[0]![0]).toMatchObject({
      webSearch: true,
      chatId: 'chat-1',
      planMode: false,
    });
  });

  it('sends none of the chips removed while it waited for their text', async () => {
    const { client, input } = await setup();
    const ocr = deferred<OCRTextResult>();
    vi.spyOn(client, 'ocrAttachmentText').mockImplementation(() => ocr.promise);
    vi.spyOn(client, 'uploadFile').mockImplementation(async (f: File) => ({
      id: `att-${f.name}`,
      name: f.name,
      ocrPending: true,
    }));
    const chat = vi.spyOn(client, 'chat');
    const fileInput = screen.getByLabelText('Attach files') as HTMLInputElement;
    fireEvent.change(fileInput, { target: { files: [new File(['%PDF'], 'scan.pdf')] } });
    await screen.findByText('reading…');
    fireEvent.change(input, { target: { value: 'What does it say?' } });
    fireEvent.keyDown(input, { key: 'Enter' });
    fireEvent.click(screen.getByRole('button', { name: 'remove attachment' }));
    await act(async () => ocr.resolve({ state: 'done', text: 'SECRET PAYROLL' }));
    await waitFor(() => expect(chat).toHaveBeenCalledTimes(1));
    const req = chat.mock.calls[0]![0];
    expect(req.attachments).toEqual([]);
    expect(JSON.stringify(req)).not.toContain('SECRET PAYROLL');
    expect(turnsShown()[0]).toEqual(['user', 'What does it say?']);
    expect(screen.queryByText('scan.pdf')).toBeNull();
  });

  it('offers neither regenerate nor a second send while a send waits for attachment text', async () => {
    const turns: ChatTurn[] = [
      { id: 'u1', role: 'user', content: 'first' },
      { id: 'a1', role: 'assistant', content: 'an answer' },
    ];
    const { client, input } = await setup({}, turns);
    const ocr = deferred<OCRTextResult>();
    vi.spyOn(client, 'ocrAttachmentText').mockImplementation(() => ocr.promise);
    vi.spyOn(client, 'uploadFile').mockResolvedValue({
      id: 'att-1',
      name: 'scan.pdf',
      ocrPending: true,
    });
    const chat = vi.spyOn(client, 'chat');
    await screen.findByRole('button', { name: 'regenerate reply' });
    fireEvent.change(screen.getByLabelText('Attach files'), {
      target: { files: [new File(['%PDF'], 'scan.pdf')] },
    });
    await screen.findByText('reading…');
    fireEvent.change(input, { target: { value: 'and this?' } });
    fireEvent.keyDown(input, { key: 'Enter' });
    // The extraction is done for the chip, but the send it belongs to is still resolving.
    await waitFor(() =>
      expect(screen.queryByRole('button', { name: 'regenerate reply' })).toBeNull(),
    );
    await act(async () => ocr.resolve({ state: 'done', text: 'X' }));
    await waitFor(() => expect(chat).toHaveBeenCalledTimes(1));
    expect(chat.mock.calls[0]![0].messages.at(-1)).toEqual({ role: 'user', content: 'and this?' });
  });

  it('regenerates an attachment-only message with its attachments', async () => {
    const { client } = await setup();
    vi.spyOn(client, 'uploadFile').mockResolvedValue({
      id: 'att-9',
      name: 'dump.txt',
      text: 'ST22',
    });
    const chat = vi.spyOn(client, 'chat');
    fireEvent.change(screen.getByLabelText('Attach files'), {
      target: { files: [new File(['x'], 'dump.txt')] },
    });
    await screen.findByText('dump.txt');
    fireEvent.click(screen.getByRole('button', { name: 'Send' }));
    await waitFor(() =>
      expect(turnsShown().at(-1)).toEqual(['assistant', 'T001 has 2 company codes.']),
    );
    fireEvent.click(await screen.findByRole('button', { name: 'regenerate reply' }));
    await waitFor(() => expect(chat).toHaveBeenCalledTimes(2));
    const sent = { messages: [], attachments: [{ id: 'att-9', name: 'dump.txt', text: 'ST22' }] };
    expect(chat.mock.calls[0]![0]).toMatchObject(sent);
    expect(chat.mock.calls[1]![0]).toMatchObject(sent);
  });

  it('regenerates from the last user message without attachments', async () => {
    const turns: ChatTurn[] = [
      {
        id: 'u1',
        role: 'user',
        content: 'first',
        tools: [{ toolCallId: 'attach', toolName: 'attached', args: { files: ['a.txt'] } }],
      },
      { id: 'a1', role: 'assistant', content: 'half', stopped: true },
    ];
    const { client } = await setup({}, turns);
    const chat = vi.spyOn(client, 'chat');
    fireEvent.click(await screen.findByRole('button', { name: 'regenerate reply' }));
    await waitFor(() => expect(chat).toHaveBeenCalledTimes(1));
    expect(chat.mock.calls[0]![0]).toMatchObject({
      messages: [{ role: 'user', content: 'first' }],
      attachments: [],
    });
    await waitFor(() =>
      expect(turnsShown()).toEqual([
        ['user', 'first'],
        ['assistant', 'T001 has 2 company codes.'],
      ]),
    );
  });
});

describe('model menu', () => {
  const llm = (ref: string, name: string) => ({
    id: `mdl-${ref}`,
    name,
    url: ref,
    ref,
    type: 'llm' as const,
    engine: 'ollama' as const,
  });
  async function mountWithLocalModels(opts: ConstructorParameters<typeof FakeBridgeClient>[0]) {
    const client = new FakeBridgeClient({
      modelsInstalled: ['llama3.2:1b', 'mistral:7b'],
      ...opts,
    });
    const settings: FileSettings = {
      ...(await client.getSettings()),
      models: [llm('llama3.2:1b', 'Llama 3.2 1B'), llm('mistral:7b', 'Mistral 7B')],
      localLlm: { activeModelRef: 'llama3.2:1b' },
    };
    const changed = vi.fn();
    render(<Harness client={client} settings={settings} onLocalModelChanged={changed} />);
    const trigger = screen.getByRole('button', { name: 'Model' });
    await waitFor(() => expect(trigger.textContent).toContain('Llama 3.2 1B'));
    fireEvent.click(trigger);
    fireEvent.click(await screen.findByRole('option', { name: /Mistral 7B/ }));
    return { client, trigger, changed };
  }

  it('tells the root which local model the bridge now uses', async () => {
    const { trigger, changed } = await mountWithLocalModels({});
    await waitFor(() => expect(changed).toHaveBeenCalledWith('mistral:7b'));
    expect(trigger.textContent).toContain('Mistral 7B');
  });

  it('goes back to the bridge model when the switch is refused', async () => {
    const { trigger, changed } = await mountWithLocalModels({
      setActiveLocalLlmError: 'runtime down',
    });
    await screen.findByText(/Could not switch the model: runtime down/);
    expect(trigger.textContent).toContain('Llama 3.2 1B');
    expect(changed).not.toHaveBeenCalled();
  });
});

describe('draft after a send', () => {
  it.each([
    ['unchanged draft empties', 'hello', 'hello', ''],
    ['typing after it keeps the new words', 'hello and more', 'hello', 'and more'],
    ['a rewritten draft stays whole', 'something else', 'hello', 'something else'],
    ['a prefilled draft that replaced it stays', 'seed text', '', 'seed text'],
  ])('%s', (_n, draft, sent, want) => {
    expect(draftAfterSend(draft, sent)).toBe(want);
  });
});

describe('invitation answers', () => {
  const invite = {
    kind: 'invite_proposed' as const,
    proposal: {
      kind: 'agent' as const,
      id: 'fit-gap-analyst',
      title: 'Fit-Gap Analyst',
      icon: '🧭',
    },
    step: 1,
  };

  it.each([
    [
      'accepting adds the agent at the end and sends it at once',
      'Accept',
      { agentIds: ['a-existing', 'fit-gap-analyst'] },
    ],
    [
      'dismissing resends the same history without auto-attach',
      'Dismiss',
      { agentIds: ['a-existing'], skipAutoAttach: true },
    ],
  ])('%s', async (_n, button, want) => {
    const client = new FakeBridgeClient({ chatEvents: [invite] });
    const settings = await client.getSettings();
    render(<Harness client={client} settings={settings} agentIds={['a-existing']} />);
    const input = screen.getByRole('textbox', { name: 'Message the assistant' });
    fireEvent.change(input, { target: { value: 'compare DEV and QA' } });
    fireEvent.keyDown(input, { key: 'Enter' });
    const card = await screen.findByRole('group', { name: /^Proposed agent Fit-Gap Analyst/ });
    const chat = vi.spyOn(client, 'chat');
    // The card's answers open once the reply that proposed it has settled.
    const answer = within(card).getByRole('button', { name: button });
    await waitFor(() => expect(answer).toBeEnabled());
    fireEvent.click(answer);
    await waitFor(() => expect(chat).toHaveBeenCalledTimes(1));
    const req = chat.mock.calls[0]![0];
    expect(req).toMatchObject({
      messages: [{ role: 'user', content: 'compare DEV and QA' }],
      attachments: [],
      planMode: false,
      ...want,
    });
    if (button === 'Accept') expect(req).not.toHaveProperty('skipAutoAttach');
  });
});

describe('manual compaction', () => {
  const turns: ChatTurn[] = [
    { id: 'u1', role: 'user', content: 'q' },
    { id: 'a1', role: 'assistant', content: 'a' },
  ];
  const gauge = () => screen.getByRole('button', { name: /\/ .*\(\d+%\)/ });

  it('is refused while the reply streams', async () => {
    const { input, client } = await setup({ chatBlock: true }, turns);
    const compact = vi.spyOn(client, 'compactChat');
    fireEvent.change(input, { target: { value: 'more' } });
    fireEvent.keyDown(input, { key: 'Enter' });
    await screen.findByRole('button', { name: 'Stop' });
    expect((gauge() as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(gauge());
    expect(compact).not.toHaveBeenCalled();
  });

  it('drops its result when the turns changed meanwhile', async () => {
    const { client } = await setup({}, turns);
    const answer = deferred<Awaited<ReturnType<FakeBridgeClient['compactChat']>>>();
    vi.spyOn(client, 'compactChat').mockImplementation(() => answer.promise);
    fireEvent.click(gauge());
    fireEvent.click(screen.getByRole('button', { name: 'regenerate reply' }));
    await waitFor(() =>
      expect(turnsShown().at(-1)).toEqual(['assistant', 'T001 has 2 company codes.']),
    );
    await act(async () =>
      answer.resolve({
        messages: [{ role: 'user', content: 'summary' }],
        beforeTokens: 10,
        afterTokens: 2,
        budget: 5,
        dropped: 1,
      }),
    );
    await screen.findByText('The conversation changed while compacting — nothing was replaced.');
    expect(turnsShown()).toEqual([
      ['user', 'q'],
      ['assistant', 'T001 has 2 company codes.'],
    ]);
  });

  it('replaces the turns when nothing moved', async () => {
    const { client } = await setup({}, turns);
    vi.spyOn(client, 'compactChat').mockResolvedValue({
      messages: [
        { role: 'system', content: 'marker' },
        { role: 'user', content: 'summary' },
      ],
      beforeTokens: 1000,
      afterTokens: 200,
      budget: 500,
      dropped: 1,
    });
    fireEvent.click(gauge());
    await waitFor(() => expect(turnsShown()).toEqual([['user', 'summary']]));
  });
});

describe('screenshot arrival', () => {
  const PNG = 'data:image/png;base64,iVBORw0KGgo=';

  function installBridge() {
    const handlers: ((e: { event: string; payload: unknown }) => void)[] = [];
    const listen = vi.fn(
      async (_event: string, h: (e: { event: string; payload: unknown }) => void) => {
        handlers.push(h);
        return () => {
          handlers.splice(handlers.indexOf(h), 1);
        };
      },
    );
    window.__TOVI_NATIVE__ = { invoke: vi.fn(async () => null), listen };
    return {
      handlers,
      listen,
      emit: (payload: unknown) =>
        handlers.forEach((h) => h({ event: 'screenshot-captured', payload })),
    };
  }

  beforeEach(() => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });

  it('adds an image chip and the seed text, and sends nothing', async () => {
    const bridge = installBridge();
    const fetchSpy = vi.spyOn(globalThis, 'fetch');
    const client = new FakeBridgeClient();
    const upload = vi.spyOn(client, 'uploadFile');
    const chat = vi.spyOn(client, 'chat');
    const settings = await client.getSettings();
    const { rerender } = render(<Harness client={client} settings={settings} />);
    const input = screen.getByRole('textbox', {
      name: 'Message the assistant',
    }) as HTMLTextAreaElement;
    fireEvent.change(input, { target: { value: 'abc' } });
    rerender(<Harness client={client} settings={settings} />);
    await waitFor(() => expect(bridge.handlers).toHaveLength(1));

    await act(async () => bridge.emit({ dataUrl: PNG, name: 'screenshot.png' }));
    await screen.findByText('screenshot.png');
    const file = upload.mock.calls[0]![0];
    expect([file.name, file.type]).toEqual(['screenshot.png', 'image/png']);
    expect(input.value).toBe(
      'I captured this screenshot — what does it show, and what should I look at?',
    );
    expect(document.activeElement).toBe(input);
    expect(chat).not.toHaveBeenCalled();
    expect(fetchSpy).not.toHaveBeenCalled();
    expect(bridge.listen).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['an http URL', 'http://127.0.0.1:9/steal'],
    ['another image type', 'data:image/svg+xml;base64,PHN2Zz4='],
  ])('refuses %s without fetching or uploading', async (_n, dataUrl) => {
    const bridge = installBridge();
    const fetchSpy = vi.spyOn(globalThis, 'fetch');
    const { client } = await setup();
    const upload = vi.spyOn(client, 'uploadFile');
    await waitFor(() => expect(bridge.handlers).toHaveLength(1));
    await act(async () => bridge.emit({ dataUrl, name: 'screenshot.png' }));
    expect(upload).not.toHaveBeenCalled();
    expect(fetchSpy).not.toHaveBeenCalled();
    expect(console.error).toHaveBeenCalledWith(
      'screenshot capture handling failed',
      expect.any(Error),
    );
  });
});

describe('composer keys', () => {
  it('does not send on Enter while an input method composes', async () => {
    const { client, input } = await setup();
    const chat = vi.spyOn(client, 'chat');
    fireEvent.change(input, { target: { value: 'にほん' } });
    fireEvent.keyDown(input, { key: 'Enter', isComposing: true });
    fireEvent.keyDown(input, { key: 'Enter', keyCode: 229 });
    await new Promise((r) => setTimeout(r, 20));
    expect(chat).not.toHaveBeenCalled();
    expect((input as HTMLTextAreaElement).value).toBe('にほん');
  });

  it('chooses a mention with Enter, attaches it and removes the typed text', async () => {
    const { client, input } = await setup();
    const chat = vi.spyOn(client, 'chat');
    const area = input as HTMLTextAreaElement;
    fireEvent.change(area, { target: { value: 'check @Fit' } });
    const popup = await screen.findByRole('dialog', {
      name: 'Mention a skill, agent, or connector',
    });
    const first = (await within(popup).findAllByRole('option'))[0]!;
    expect(first.getAttribute('aria-selected')).toBe('true');
    const title = first.querySelector('.mention-popover__title')!.textContent!;
    fireEvent.keyDown(area, { key: 'Enter' });
    await waitFor(() => expect(area.value).toBe('check '));
    expect(chat).not.toHaveBeenCalled();
    expect(
      screen.getByRole('button', { name: new RegExp(`^Remove (agent|skill) ${title}$`) }),
    ).toBeTruthy();
  });
});

describe('side panes', () => {
  const report = ['Here it is.', '```html-report title="Weekly"', '<h1>Weekly</h1>', '```'].join(
    '\n',
  );

  it('opens a linked chat in build mode and keeps the spec draft while a report preview covers it', async () => {
    const client = new FakeBridgeClient({ chatEvents: [{ kind: 'done', text: report, steps: 1 }] });
    const { projects } = await client.listProjects();
    client.chatProject.set('chat-1', projects[0]!.id);
    const settings = await client.getSettings();
    render(<Harness client={client} settings={settings} />);
    const build = await screen.findByRole('complementary', { name: 'specification' });
    expect(screen.getByRole('button', { name: 'Build' }).getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(await within(build).findByRole('button', { name: 'Edit' }));
    fireEvent.change(within(build).getByRole('textbox', { name: 'specification editor' }), {
      target: { value: 'my unsaved draft' },
    });

    const input = screen.getByRole('textbox', { name: 'Message the assistant' });
    fireEvent.change(input, { target: { value: 'weekly report please' } });
    fireEvent.keyDown(input, { key: 'Enter' });
    const preview = await screen.findByRole('complementary', { name: 'HTML preview' });
    expect(build.hidden).toBe(true);
    fireEvent.click(within(preview).getByRole('button', { name: 'Close preview' }));
    await waitFor(() =>
      expect(screen.queryByRole('complementary', { name: 'HTML preview' })).toBeNull(),
    );
    expect(build.hidden).toBe(false);
    expect(
      (within(build).getByRole('textbox', { name: 'specification editor' }) as HTMLTextAreaElement)
        .value,
    ).toBe('my unsaved draft');
    // Closing holds for the same report; the head offers it again.
    fireEvent.click(screen.getByRole('button', { name: 'Re-open HTML preview' }));
    await screen.findByRole('complementary', { name: 'HTML preview' });
  });

  /** A keyboard press: the control holds the focus when it acts. */
  const press = (button: HTMLElement) => {
    button.focus();
    fireEvent.click(button);
  };

  it('hands the focus over when a pane control removes itself', async () => {
    const client = new FakeBridgeClient({ chatEvents: [{ kind: 'done', text: report, steps: 1 }] });
    const { projects } = await client.listProjects();
    client.chatProject.set('chat-1', projects[0]!.id);
    const settings = await client.getSettings();
    render(<Harness client={client} settings={settings} />);
    const build = await screen.findByRole('complementary', { name: 'specification' });

    // "Projects": the picker's first project takes over once the list has loaded.
    press(await within(build).findByRole('button', { name: 'Back to project list' }));
    const list = await within(build).findByRole('list', { name: 'Projects' });
    const first = within(list).getAllByRole('button')[0]!;
    await waitFor(() => expect(document.activeElement).toBe(first));

    const input = screen.getByRole('textbox', { name: 'Message the assistant' });
    fireEvent.change(input, { target: { value: 'weekly report please' } });
    fireEvent.keyDown(input, { key: 'Enter' });
    const preview = await screen.findByRole('complementary', { name: 'HTML preview' });
    // Closing the preview: the head's "Preview" button takes over; re-opening: the pane.
    press(within(preview).getByRole('button', { name: 'Close preview' }));
    const reopen = await screen.findByRole('button', { name: 'Re-open HTML preview' });
    expect(document.activeElement).toBe(reopen);
    press(reopen);
    expect(document.activeElement).toBe(
      await screen.findByRole('complementary', { name: 'HTML preview' }),
    );
  });
});

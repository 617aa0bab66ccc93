import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { Agent, ChatToolInteraction, ChatTurn, Skill } from '../../api';
import { ChatStart } from './ChatStart';
import { PlanApprovalCard } from './PlanApprovalCard';
import { ToolCard } from './ToolCard';
import { TranscriptList } from './TranscriptList';
import { TurnView, type TurnViewProps } from './TurnView';

const label = (id?: string) => `label:${id}`;
const assistant = (over: Partial<ChatTurn> = {}): ChatTurn => ({
  id: 'a1',
  role: 'assistant',
  content: '',
  ...over,
});
function turn(props: Partial<TurnViewProps> & { turn: ChatTurn }) {
  return render(
    <TurnView
      isLast={false}
      busy={false}
      onRegenerate={() => {}}
      systemLabelForId={label}
      {...props}
    />,
  );
}

describe('ChatStart', () => {
  const skill = {
    id: 's',
    title: 'Pricing',
    description: 'Prices things',
    icon: '💶',
    domain: 'SD',
    starters: ['a', 'b', 'c', 'd', 'e', 'f'],
  } as Skill;
  const agent = {
    id: 'g',
    title: 'Auditor',
    description: 'Audits things',
    icon: '🛡️',
    category: 'Risk',
    starters: ['Check it'],
  } as Agent;

  it('names the agent over the skill and tags its starters "Agent"', () => {
    render(
      <ChatStart onStarter={() => {}} skill={skill} agent={agent} systemLabel="" projectId="" />,
    );
    expect(screen.getByRole('heading', { name: 'Auditor is ready.' })).toBeInTheDocument();
    const starter = screen.getByRole('button', { name: /Check it/ });
    expect(starter).toHaveTextContent('Agent');
    expect(starter).not.toHaveAccessibleName(/Agent/);
  });

  it('shows at most four specialist starters, none when it has none', () => {
    const { unmount } = render(
      <ChatStart onStarter={() => {}} skill={skill} agent={null} systemLabel="" projectId="" />,
    );
    expect(screen.getAllByRole('listitem')).toHaveLength(4);
    unmount();
    render(
      <ChatStart
        onStarter={() => {}}
        skill={{ ...skill, starters: [] }}
        agent={null}
        systemLabel=""
        projectId=""
      />,
    );
    expect(screen.queryAllByRole('listitem')).toHaveLength(0);
  });

  it.each([
    [
      'project',
      { projectId: 'p1', systemLabel: 'S4H' },
      'Continue defining the ABAP project.',
      'Draft the project overview',
    ],
    [
      'system',
      { projectId: '', systemLabel: 'S4H (100)' },
      'What would you like to inspect in S4H (100)?',
      'Get the system info',
    ],
    [
      'nothing',
      { projectId: '', systemLabel: '' },
      'Connect a system to start exploring SAP.',
      'How do I connect an SAP system?',
    ],
  ])('precedence: %s', (_n, p, heading, starter) => {
    const onStarter = vi.fn();
    render(<ChatStart onStarter={onStarter} skill={null} agent={null} {...p} />);
    expect(screen.getByRole('heading', { name: heading })).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: new RegExp(starter) }));
    expect(onStarter).toHaveBeenCalledWith(starter);
  });

  it('switches to one column when the window narrows below 640', () => {
    window.innerWidth = 800;
    const { container } = render(
      <ChatStart onStarter={() => {}} skill={null} agent={null} systemLabel="" projectId="" />,
    );
    const list = () => container.querySelector('.chat-start__starters')!;
    expect(list()).toHaveAttribute('data-cols', '2');
    act(() => {
      window.innerWidth = 600;
      window.dispatchEvent(new Event('resize'));
    });
    expect(list()).toHaveAttribute('data-cols', '1');
  });
});

describe('TurnView', () => {
  it('shows a user turn as plain text with a copy button', () => {
    const { container } = turn({ turn: { id: 'u', role: 'user', content: '**not bold**' } });
    expect(container.querySelector('strong')).toBeNull();
    expect(screen.getByText('**not bold**')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'copy prompt' })).toBeInTheDocument();
  });

  it('never draws the attachment record and thinks while empty', () => {
    turn({
      turn: assistant({
        pending: true,
        tools: [{ toolCallId: 'attach', toolName: 'attached', args: { files: ['a.pdf'] } }],
      }),
    });
    expect(screen.queryByRole('button', { name: /attached/i })).toBeNull();
    expect(screen.getByText('Thinking…')).toBeInTheDocument();
  });

  it('keeps the status line out of a busy subtree, so it is announced while the reply streams', () => {
    turn({ turn: assistant({ pending: true, content: 'partial' }) });
    const line = screen.getByText('Composing…').closest('[aria-live="polite"]')!;
    expect(line.closest('[aria-busy="true"]')).toBeNull();
    expect(screen.getByText('partial').closest('[aria-busy="true"]')).not.toBeNull();
  });

  it('marks the running call and names it in the status line', () => {
    const tools: ChatToolInteraction[] = [
      { toolCallId: '1', toolName: 'GetClass', args: { name: 'ZCL_A' }, result: 'ok' },
      { toolCallId: '2', toolName: 'GetTable', args: { table_name: 'T001' }, systemId: 'S1' },
    ];
    turn({ turn: assistant({ pending: true, content: 'x', tools }) });
    const [first, second] = screen.getAllByRole('button', { expanded: false });
    expect(first).toHaveTextContent('done');
    expect(second).toHaveTextContent('running');
    expect(second).toHaveTextContent('label:S1');
    expect(screen.getByText('Reading table T001…')).toBeInTheDocument();
    expect(screen.getByText('label:S1', { selector: '.working__system span' })).toHaveAttribute(
      'title',
      'S1',
    );
  });

  it.each([
    ['last settled turn', { isLast: true }, {}, true],
    ['not last', { isLast: false }, {}, false],
    ['chat busy', { isLast: true, busy: true }, {}, false],
    ['pending', { isLast: true }, { pending: true }, false],
    [
      'plan awaiting approval',
      { isLast: true },
      { plan: { text: 'p', status: 'pending' as const } },
      false,
    ],
    [
      'invite awaiting a decision',
      { isLast: true },
      {
        invite: {
          proposal: { kind: 'skill' as const, id: 's', title: 'S', icon: '💶' },
          status: 'pending' as const,
        },
      },
      true,
    ],
  ])('regenerate: %s', (_n, props, over, shown) => {
    turn({ ...props, turn: assistant({ content: 'done', ...over }) });
    expect(!!screen.queryByRole('button', { name: 'regenerate reply' })).toBe(shown);
  });

  it('shows the plan twice, in the reply and in the card', () => {
    const onApprovePlan = vi.fn();
    turn({
      turn: assistant({ content: 'Step one', plan: { text: 'Step one', status: 'pending' } }),
      onApprovePlan,
      onCancelPlan: () => {},
    });
    expect(screen.getAllByText('Step one')).toHaveLength(2);
    fireEvent.click(screen.getByRole('button', { name: /Approve & run/ }));
    expect(onApprovePlan).toHaveBeenCalledWith('a1', 'Step one');
  });

  it.each([
    [
      { reason: 'Pricing question', confidence: 0.8666 },
      'Bring in this skill to help with your message? Pricing question (87%)',
    ],
    [{ confidence: 0.9 }, 'Bring in this skill to help with your message?'],
  ])('invite text %j', (extra, text) => {
    const onAcceptInvite = vi.fn();
    const proposal = { kind: 'skill' as const, id: 's', title: 'Pricing', icon: '💶', ...extra };
    turn({
      turn: assistant({ invite: { proposal, status: 'pending' } }),
      onAcceptInvite,
      onDismissInvite: () => {},
    });
    const card = screen.getByRole('group', {
      name: 'Proposed skill Pricing — awaiting accept or dismiss',
    });
    expect(within(card).getByText(/Bring in this skill/).textContent).toBe(text);
    fireEvent.click(within(card).getByRole('button', { name: /Accept/ }));
    expect(onAcceptInvite).toHaveBeenCalledWith('a1', proposal);
  });

  it('shows stop and error markers', () => {
    turn({
      turn: assistant({ content: 'half', stopped: true, error: 'chat: no response stream' }),
    });
    expect(screen.getByText('stopped')).toBeInTheDocument();
    expect(screen.getByRole('alert')).toHaveTextContent('chat: no response stream');
  });

  it('counts elapsed time from 0.0s each time the status line appears', () => {
    vi.useFakeTimers();
    try {
      const { unmount } = turn({ turn: assistant({ pending: true }) });
      expect(screen.getByText('0.0s')).toBeInTheDocument();
      act(() => vi.advanceTimersByTime(3450));
      expect(screen.getByText('3.4s')).toBeInTheDocument();
      unmount();
      turn({ turn: assistant({ pending: true }) });
      expect(screen.getByText('0.0s')).toBeInTheDocument();
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('ToolCard', () => {
  const open = () => fireEvent.click(screen.getByRole('button', { expanded: false }));

  it.each([
    ['denied wins over error', { denied: true, isError: true, result: 'x' }, 'denied'],
    ['error', { isError: true, result: 'x' }, 'error'],
    ['done', { result: '' }, 'done'],
  ])('%s', (_n, over, word) => {
    render(
      <ToolCard
        tool={{ toolCallId: '1', toolName: 'GetClass', ...over }}
        running={false}
        systemLabelForId={label}
      />,
    );
    expect(screen.getByRole('button')).toHaveTextContent(word);
  });

  it.each([
    ['not JSON', 'plain failure text'],
    ['JSON without a report', '{"ok":true}'],
  ])('a fit-gap result that is %s shows as text', (_n, raw) => {
    render(
      <ToolCard
        tool={{ toolCallId: '1', toolName: 'FitGapAnalyze', args: {}, result: raw }}
        running={false}
        systemLabelForId={label}
      />,
    );
    open();
    expect(screen.getByText(raw)).toBeInTheDocument();
  });

  it('shows arguments, the hover titles and the self-heal trail', () => {
    render(
      <ToolCard
        tool={{
          toolCallId: '1',
          toolName: 'RunQuery',
          args: { sql_query: 'SELECT 1' },
          result: 'rows',
          attempts: [
            { phase: 'clean_error', attempt: 1, cleanError: 'bad column' },
            { phase: 'rewritten', attempt: 2, rewritten: { table: 'T001' } },
            { phase: 'retried', attempt: 3, ok: true, result: 'fine' },
          ],
        }}
        running={false}
        systemLabelForId={label}
      />,
    );
    expect(screen.getByText('Running query')).toHaveAttribute('title', 'RunQuery');
    open();
    expect(screen.getByRole('button', { expanded: true })).toBeInTheDocument();
    expect(screen.getByText(/"sql_query": "SELECT 1"/)).toBeInTheDocument();
    expect(screen.getByText('attempt 1 · clean error')).toBeInTheDocument();
    expect(screen.getByText('bad column')).toBeInTheDocument();
    expect(
      screen.getByText(
        (_, el) => el?.tagName === 'PRE' && el.textContent === '{\n  "table": "T001"\n}',
      ),
    ).toBeInTheDocument();
    expect(screen.getByText('attempt 3 · retried')).toBeInTheDocument();
  });
});

describe('PlanApprovalCard', () => {
  it('approves the proposed text, the edited text, and restarts editing after cancel', () => {
    const onApprove = vi.fn();
    const onCancel = vi.fn();
    render(
      <PlanApprovalCard text="1. read" busy={false} onApprove={onApprove} onCancel={onCancel} />,
    );
    fireEvent.click(screen.getByRole('button', { name: /Approve/ }));
    expect(onApprove).toHaveBeenLastCalledWith('1. read');
    fireEvent.click(screen.getByRole('button', { name: /Edit/ }));
    fireEvent.change(screen.getByRole('textbox', { name: 'Edit the proposed plan' }), {
      target: { value: '1. write' },
    });
    fireEvent.click(screen.getByRole('button', { name: /Approve/ }));
    expect(onApprove).toHaveBeenLastCalledWith('1. write');
    fireEvent.click(screen.getByRole('button', { name: /Cancel/ }));
    expect(onCancel).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('button', { name: /Edit/ }));
    expect(screen.getByRole('textbox')).toHaveValue('1. read');
  });

  it.each([
    [Array.from({ length: 20 }, (_, i) => `${i + 1}. x`).join('\n'), 12],
    ['one line', 4],
  ])('sizes the editor to the plan', (text, rows) => {
    render(<PlanApprovalCard text={text} busy={false} onApprove={() => {}} onCancel={() => {}} />);
    fireEvent.click(screen.getByRole('button', { name: /Edit/ }));
    expect(screen.getByRole('textbox')).toHaveAttribute('rows', String(rows));
  });

  it('moves the focus into the editor, since the Edit button goes away', () => {
    render(<PlanApprovalCard text="p" busy={false} onApprove={() => {}} onCancel={() => {}} />);
    const edit = screen.getByRole('button', { name: /Edit/ });
    edit.focus();
    fireEvent.click(edit);
    expect(screen.getByRole('textbox', { name: 'Edit the proposed plan' })).toHaveFocus();
  });

  it('disables every action while busy', () => {
    render(<PlanApprovalCard text="p" busy onApprove={() => {}} onCancel={() => {}} />);
    for (const b of screen.getAllByRole('button')) expect(b).toBeDisabled();
  });
});

describe('TranscriptList', () => {
  it('mounts the newest turns of a long chat and more on request', () => {
    const turns: ChatTurn[] = Array.from({ length: 2000 }, (_, i) => ({
      id: `t${i}`,
      role: 'user',
      content: `message ${i}`,
    }));
    render(
      <TranscriptList
        turns={turns}
        renderTurn={(t) => <p>{t.content}</p>}
        initialCount={40}
        step={100}
      />,
    );
    expect(screen.getAllByText(/^message/)).toHaveLength(40);
    expect(screen.getByText('message 1999')).toBeInTheDocument();
    expect(screen.queryByText('message 1959')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Show earlier messages (1960)' }));
    expect(screen.getAllByText(/^message/)).toHaveLength(140);
    expect(screen.getByText('message 1860')).toBeInTheDocument();
  });

  it('groups the turns by their place in the chat: turns that arrive or load above keep their elements', () => {
    const make = (from: number, to: number): ChatTurn[] =>
      Array.from({ length: to - from }, (_, i) => ({
        id: `t${from + i}`,
        role: 'user',
        content: `message ${from + i}`,
      }));
    const list = (turns: ChatTurn[]) => (
      <TranscriptList turns={turns} renderTurn={(t) => <p>{t.content}</p>} initialCount={6} />
    );
    const { rerender } = render(list(make(0, 10)));
    const kept = screen.getByText('message 7');
    rerender(list(make(0, 11)));
    expect(screen.getByText('message 7')).toBe(kept);
    fireEvent.click(screen.getByRole('button', { name: /Show earlier messages/ }));
    expect(screen.getByText('message 7')).toBe(kept);
    // Each group holds the turns of one stretch of the chat, in order.
    const groups = [...document.querySelectorAll('.transcript__group')].map((g) =>
      [...g.querySelectorAll('[data-turn]')].map((el) => (el as HTMLElement).dataset.turn),
    );
    expect(groups).toEqual([
      ['t0', 't1', 't2', 't3'],
      ['t4', 't5', 't6', 't7'],
      ['t8', 't9', 't10'],
    ]);
  });

  it('is a focusable list named "Chat transcript" with one item per mounted turn', () => {
    const turns: ChatTurn[] = Array.from({ length: 15 }, (_, i) => ({
      id: `t${i}`,
      role: 'user',
      content: `m${i}`,
    }));
    render(
      <TranscriptList
        turns={turns}
        renderTurn={(t) => <p>{t.content}</p>}
        initialCount={10}
        step={10}
      />,
    );
    const list = screen.getByRole('list', { name: 'Chat transcript' });
    expect(list).toHaveAttribute('tabindex', '0');
    const items = () => within(list).getAllByRole('listitem');
    expect(items().map((li) => li.textContent)).toEqual(turns.slice(5).map((t) => t.content));
    // The load-more button sits outside the list, which may own only its items.
    const earlier = screen.getByRole('button', { name: 'Show earlier messages (5)' });
    expect(list).not.toContainElement(earlier);
    fireEvent.click(earlier);
    expect(items()).toHaveLength(15);
    expect(screen.queryByRole('button', { name: /Show earlier messages/ })).toBeNull();
  });

  it('keeps at most maxCount turns mounted, reading back and down again', () => {
    const make = (n: number): ChatTurn[] =>
      Array.from({ length: n }, (_, i) => ({ id: `t${i}`, role: 'user', content: `m${i}` }));
    const list = (turns: ChatTurn[]) => (
      <TranscriptList
        turns={turns}
        renderTurn={(t) => <p>{t.content}</p>}
        initialCount={10}
        step={10}
        maxCount={30}
      />
    );
    const { rerender } = render(list(make(100)));
    const mounted = () => screen.getAllByText(/^m\d/).map((p) => p.textContent);
    for (let i = 0; i < 4; i++)
      fireEvent.click(screen.getByRole('button', { name: /Show earlier messages/ }));
    // Read back to turns 50..79: the newest turns were let go.
    expect(mounted()).toEqual(
      make(100)
        .slice(50, 80)
        .map((t) => t.content),
    );
    fireEvent.click(screen.getByRole('button', { name: 'Show later messages (20)' }));
    expect(mounted()).toEqual(
      make(100)
        .slice(60, 90)
        .map((t) => t.content),
    );
    // A new turn (a send) brings the newest turns back.
    rerender(list(make(101)));
    expect(mounted()).toEqual(
      make(101)
        .slice(91)
        .map((t) => t.content),
    );
    expect(screen.queryByRole('button', { name: /Show later messages/ })).toBeNull();
  });

  it('keeps new turns mounted as they arrive', () => {
    const make = (n: number): ChatTurn[] =>
      Array.from({ length: n }, (_, i) => ({ id: `t${i}`, role: 'user', content: `m${i}` }));
    const { rerender } = render(
      <TranscriptList turns={make(50)} renderTurn={(t) => <p>{t.content}</p>} initialCount={10} />,
    );
    rerender(
      <TranscriptList turns={make(55)} renderTurn={(t) => <p>{t.content}</p>} initialCount={10} />,
    );
    expect(screen.getByText('m54')).toBeInTheDocument();
    expect(screen.getByText('m40')).toBeInTheDocument();
    rerender(
      <TranscriptList turns={make(3)} renderTurn={(t) => <p>{t.content}</p>} initialCount={10} />,
    );
    expect(screen.getAllByText(/^m\d/)).toHaveLength(3);
  });
});

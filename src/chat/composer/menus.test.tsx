import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { Agent, Skill } from '../../api';
import { ChatAddMenu } from './ChatAddMenu';
import { ChatComposerConfig } from './ChatComposerConfig';
import { ContextChip } from './ContextChip';
import { ModelMenu } from './ModelMenu';

const skills: Skill[] = ['Alpha', 'Beta', 'Gamma'].map((t, i) => ({
  id: `s${i}`,
  title: t,
  description: '',
  icon: '',
  domain: 'D',
}));
const agents: Agent[] = [
  { id: 'a0', title: 'Analyst', description: 'fit gaps', icon: '', category: 'C' },
];

describe('add menu', () => {
  it('stays open across toggles of several kinds and resets tab and filter on reopening', async () => {
    const onToggleSkill = vi.fn();
    const onToggleAgent = vi.fn();
    render(
      <ChatAddMenu
        skills={skills}
        agents={agents}
        onToggleSkill={onToggleSkill}
        onToggleAgent={onToggleAgent}
        onAttachFile={() => {}}
      />,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Add to chat' }));
    // The open menu is its own chunk: the first opening may wait for it.
    await screen.findByRole('dialog', { name: 'Add to chat' });
    for (const t of ['Alpha', 'Beta', 'Gamma'])
      fireEvent.click(screen.getByRole('option', { name: new RegExp(t) }));
    fireEvent.click(screen.getByRole('tab', { name: 'Agents' }));
    fireEvent.change(screen.getByRole('textbox', { name: 'Filter agents' }), {
      target: { value: ' GAPS ' },
    });
    fireEvent.click(screen.getByRole('option', { name: /Analyst/ }));
    expect(onToggleSkill.mock.calls.map((c) => c[0])).toEqual(['s0', 's1', 's2']);
    expect(onToggleAgent).toHaveBeenCalledWith('a0');
    fireEvent.click(screen.getByRole('button', { name: 'Done' }));
    expect(screen.queryByRole('dialog', { name: 'Add to chat' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Add to chat' }));
    expect(screen.getByRole('tab', { name: 'Skills' }).getAttribute('aria-selected')).toBe('true');
    expect((screen.getByRole('textbox', { name: 'Filter skills' }) as HTMLInputElement).value).toBe(
      '',
    );
  });

  it('says so when no connector matches', async () => {
    render(
      <ChatAddMenu
        skills={[]}
        agents={[]}
        connectors={[{ id: 'c', kind: 'mcp', enabled: true, ready: false }]}
        onAttachFile={() => {}}
      />,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Add to chat' }));
    fireEvent.click(await screen.findByRole('tab', { name: 'Connectors' }));
    expect(screen.getByText('not connected')).toBeTruthy();
    fireEvent.change(screen.getByRole('textbox', { name: 'Filter connectors' }), {
      target: { value: 'zzz' },
    });
    expect(screen.getByText('No connectors configured.')).toBeTruthy();
  });
});

describe('run options', () => {
  it('counts the options that are on and locks web search without a provider', async () => {
    const { rerender } = render(
      <ChatComposerConfig
        autoSkillEnabled
        planMode={false}
        onToggleAutoSkill={() => {}}
        onTogglePlanMode={() => {}}
        webSearch
        webSearchAvailable
      />,
    );
    expect(screen.getByRole('button', { name: 'Run options, 2 active' }).textContent).toBe('2');
    rerender(
      <ChatComposerConfig
        autoSkillEnabled={false}
        planMode={false}
        onToggleAutoSkill={() => {}}
        onTogglePlanMode={() => {}}
      />,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Run options' }));
    const web = (await screen.findByRole('checkbox', { name: /Web search/ })) as HTMLInputElement;
    expect(web.disabled).toBe(true);
    expect(
      screen.getByText('Configure a search provider in Settings to enable web search.'),
    ).toBeTruthy();
  });
});

describe('model menu and gauge', () => {
  it('keeps focus on the last option at the end and closes on a choice', async () => {
    const onChange = vi.fn();
    const groups = [
      { label: 'Default', options: [{ value: '', label: 'Default' }] },
      { label: 'Openai', options: [{ value: 'gpt-4o', label: 'gpt-4o' }] },
    ];
    render(<ModelMenu value="" groups={groups} triggerModel="Default" onChange={onChange} />);
    fireEvent.click(screen.getByRole('button', { name: 'Model' }));
    const list = await screen.findByRole('listbox', { name: 'Chat model' });
    const last = screen.getByRole('option', { name: 'gpt-4o' });
    last.focus();
    fireEvent.keyDown(list, { key: 'ArrowDown' });
    expect(document.activeElement).toBe(last);
    fireEvent.keyDown(list, { key: 'Home' });
    expect(document.activeElement).toBe(screen.getByRole('option', { name: /Default/ }));
    fireEvent.click(last);
    expect(onChange).toHaveBeenCalledWith('gpt-4o');
    expect(screen.queryByRole('listbox')).toBeNull();
  });

  it('draws the ring state and does nothing without a handler', () => {
    const { container } = render(
      <ContextChip tokens={90001} window={100000} modelId="m" calibrated />,
    );
    expect(container.querySelector('svg')?.getAttribute('data-state')).toBe('full');
    fireEvent.click(screen.getByRole('button', { name: /90%/ }));
    const none = render(<ContextChip tokens={1} window={0} modelId="m" />);
    expect(none.container.innerHTML).toBe('');
  });
});

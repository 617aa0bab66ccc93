import { act, fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { newFlowDraft } from '../draft';
import type { Definition, NodeKind } from '../model';
import FlowCanvasEditor from './FlowCanvasEditor';

function Harness({ start, onChange }: { start: Definition; onChange: (d: Definition) => void }) {
  const [def, setDef] = useState(start);
  return (
    <FlowCanvasEditor
      definition={def}
      onChange={(d) => {
        setDef(d);
        onChange(d);
      }}
    />
  );
}

function setup(start: Definition = newFlowDraft('flow-000001')) {
  const onChange = vi.fn<(d: Definition) => void>();
  const view = render(<Harness start={start} onChange={onChange} />);
  const last = () => onChange.mock.calls.at(-1)![0];
  return { onChange, last, view };
}

// Nodes stay visibility-hidden under jsdom (nothing is ever measured), which hides their names
// from role queries; look them up by label instead.
const byLabel = (sel: string, name: string) =>
  document.querySelector<HTMLElement>(`${sel}[aria-label="${name}"]`);
const card = (name: string) => {
  const el = byLabel('[role="group"]', name);
  if (!el) throw new Error(`no card ${name}`);
  return el;
};
const plus = (id: string) => byLabel('button', `Add node after ${id}`);
const nodeEl = (id: string) => {
  const el = document.querySelector<HTMLElement>(`.react-flow__node[data-id="${id}"]`);
  if (!el) throw new Error(`no node ${id}`);
  return el;
};
/** A node's "+" is drawn while the node is hovered: hover it, then find it. */
const hoverPlus = async (id: string) => {
  await userEvent.hover(nodeEl(id).querySelector('.flow-node')!);
  return plus(id);
};
const edgeIds = (d: Definition) => d.edges.map((e) => `${e.source}->${e.target}`);

describe('FlowCanvasEditor', () => {
  it('draws a card per node with its subtitle, and the "+" only on source kinds', async () => {
    setup();
    expect(card('Schedule Trigger t')).toHaveTextContent('0 9 * * *');
    expect(card('AI a')).toHaveTextContent('(no prompt)');
    expect(card('Visualization v')).toHaveTextContent('generate');
    expect(card('Visualization v')).toHaveTextContent('→ Chat');
    // Drawn only for the node under the pointer or with the focus.
    expect(document.querySelectorAll('.flow-node__add')).toHaveLength(0);
    expect(await hoverPlus('t')).not.toBeNull();
    await userEvent.unhover(nodeEl('t').querySelector('.flow-node')!);
    expect(plus('t')).toBeNull();
    expect(await hoverPlus('a')).not.toBeNull();
    expect(await hoverPlus('v')).toBeNull();
    await userEvent.unhover(nodeEl('v').querySelector('.flow-node')!);
    act(() => nodeEl('t').focus());
    expect(plus('t')).not.toBeNull();
    expect(screen.getByRole('button', { name: 'Add node' })).toHaveAttribute(
      'aria-keyshortcuts',
      'A',
    );
  });

  it('adds a node after a node through its "+" and the picker', async () => {
    const { onChange, last } = setup();
    await userEvent.click((await hoverPlus('a'))!);
    const picker = screen.getByRole('dialog', { name: 'Add node after a' });
    expect(
      within(picker)
        .getAllByRole('option')
        .map((o) => o.textContent),
    ).toEqual(['AI', 'Landscape']);
    await userEvent.click(within(picker).getByRole('option', { name: 'Landscape' }));
    expect(onChange).toHaveBeenCalledTimes(1);
    expect(last().nodes.at(-1)).toMatchObject({
      id: 'landscape-1',
      kind: 'landscape',
      position: { x: 440, y: 0 },
    });
    expect(edgeIds(last())).toEqual(['t->a', 'a->v', 'a->landscape-1']);
    expect(screen.queryByRole('dialog')).toBeNull();
    // The new node is drawn, and the fan-out of "a" is marked on its card.
    expect(card('Landscape landscape-1')).toHaveTextContent('(no scope)');
    expect(card('AI a')).toHaveTextContent('⚠ 1 issue');
  });

  it('offers a visualization from a node "+" only while the flow has none; "Add node" never', async () => {
    const d = newFlowDraft('f');
    d.nodes = d.nodes.filter((n) => n.id !== 'v');
    d.edges = [{ source: 't', target: 'a' }];
    setup(d);
    await userEvent.click((await hoverPlus('a'))!);
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual([
      'AI',
      'Landscape',
      'Visualization',
    ]);
    await userEvent.keyboard('{Escape}');
    await userEvent.click(screen.getByRole('button', { name: 'Add node' }));
    expect(screen.getByRole('dialog', { name: 'Add node' })).toBeInTheDocument();
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual(['AI', 'Landscape']);
  });

  it('adds an unconnected node from the toolbar picker', async () => {
    const { last } = setup();
    await userEvent.click(screen.getByRole('button', { name: 'Add node' }));
    await userEvent.keyboard('{Enter}');
    expect(last().nodes.at(-1)).toMatchObject({ id: 'ai-1', kind: 'ai' });
    expect(edgeIds(last())).toEqual(['t->a', 'a->v']);
  });

  it('disables a node as a cue only, and refuses to delete the trigger', async () => {
    const { onChange } = setup();
    fireEvent.contextMenu(card('Schedule Trigger t'));
    await userEvent.click(screen.getByRole('menuitem', { name: 'Disable' }));
    expect(card('Schedule Trigger t').closest('.flow-node')).toHaveClass('is-disabled');
    fireEvent.contextMenu(card('Schedule Trigger t'));
    expect(screen.getAllByRole('menuitem').map((i) => i.textContent)).toEqual([
      'Edit',
      'Duplicate',
      'Enable',
      'Delete',
    ]);
    await userEvent.click(screen.getByRole('menuitem', { name: 'Delete' }));
    expect(card('Schedule Trigger t').closest('.flow-node')).toHaveClass('is-disabled');
    expect(onChange).not.toHaveBeenCalled();
  });

  it('duplicates and deletes an ai node through the menu', async () => {
    const { last } = setup();
    fireEvent.contextMenu(card('AI a'));
    await userEvent.click(screen.getByRole('menuitem', { name: 'Duplicate' }));
    expect(last().nodes.at(-1)).toMatchObject({ id: 'ai-1', position: { x: 260, y: 40 } });
    fireEvent.contextMenu(card('AI ai-1'));
    await userEvent.click(screen.getByRole('menuitem', { name: 'Delete' }));
    expect(last().nodes.map((n) => n.id)).toEqual(['t', 'a', 'v']);
  });

  it('does not pass the disabled cue of a node removed with the delete key to its id successor', async () => {
    const d = newFlowDraft('f');
    d.nodes.push({ id: 'ai-1', kind: 'ai', config: {}, position: { x: 0, y: 120 } });
    const { last } = setup(d);
    fireEvent.contextMenu(card('AI ai-1'));
    await userEvent.click(screen.getByRole('menuitem', { name: 'Disable' }));
    fireEvent.click(card('AI ai-1'));
    await userEvent.keyboard('{Backspace}');
    expect(last().nodes.map((n) => n.id)).toEqual(['t', 'a', 'v']);
    await userEvent.click(screen.getByRole('button', { name: 'Add node' }));
    await userEvent.keyboard('{Enter}');
    expect(last().nodes.at(-1)!.id).toBe('ai-1');
    expect(card('AI ai-1').closest('.flow-node')).not.toHaveClass('is-disabled');
  });

  it('opens the details on double click and commits each keystroke', async () => {
    const { last } = setup();
    fireEvent.doubleClick(card('AI a'));
    const prompt = screen.getByLabelText('Prompt objective');
    await userEvent.type(prompt, 'Hi');
    expect(last().nodes[1]!.config.text).toBe('Hi');
    expect(card('AI a')).toHaveTextContent('Hi');
    await userEvent.click(screen.getByRole('button', { name: 'Close a details' }));
    expect(screen.queryByRole('dialog')).toBeNull();

    fireEvent.doubleClick(card('Schedule Trigger t'));
    const cron = screen.getByLabelText('Cron (5-field)');
    await userEvent.type(cron, '{Backspace}{Backspace}');
    expect(card('Schedule Trigger t')).toHaveTextContent('0 9 * *');
    await userEvent.clear(cron);
    expect(card('Schedule Trigger t')).toHaveTextContent('(no schedule)');
  });

  it('ignores the delete key while the details drawer is open', async () => {
    const d = newFlowDraft('f');
    d.nodes.push({ id: 'b', kind: 'ai', config: {}, position: { x: 0, y: 120 } });
    const { onChange } = setup(d);
    fireEvent.doubleClick(card('AI b'));
    fireEvent.click(card('AI b')); // selects it behind the drawer
    expect(screen.getByRole('dialog', { name: 'AI b details' })).toBeInTheDocument();
    await userEvent.keyboard('{Backspace}');
    expect(onChange).not.toHaveBeenCalled();
    expect(card('AI b')).toBeInTheDocument();
  });

  it('lists the errors without a node above the canvas, and follows outside changes', () => {
    const onChange = vi.fn();
    const d = newFlowDraft('f');
    const { rerender } = render(<FlowCanvasEditor definition={d} onChange={onChange} />);
    expect(screen.queryByRole('alert', { name: 'Flow validation errors' })).toBeNull();
    rerender(
      <FlowCanvasEditor
        definition={{ ...d, nodes: d.nodes.slice(1), edges: d.edges.slice(1) }}
        onChange={onChange}
      />,
    );
    const alert = screen.getByRole('alert', { name: 'Flow validation errors' });
    // One list item per message, inside a real list so its semantics reach assistive technology.
    expect(
      within(within(alert).getByRole('list'))
        .getAllByRole('listitem')
        .map((li) => li.textContent),
    ).toEqual(['definition has no schedule-trigger root']);
    expect(byLabel('[role="group"]', 'Schedule Trigger t')).toBeNull();
    expect(onChange).not.toHaveBeenCalled();
  });

  it('draws a node of an unknown kind with its issues', () => {
    const d = newFlowDraft('f');
    d.nodes.push({ id: 'm', kind: 'email' as NodeKind, config: {}, position: { x: 0, y: 120 } });
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    setup(d);
    expect(card('email m')).toHaveTextContent('⚠ 2 issues');
  });

  it('auto-layout spreads nodes that share a position and leaves a placed flow alone', async () => {
    const d = newFlowDraft('f');
    d.nodes = d.nodes.map((n) => ({ ...n, position: { x: 0, y: 0 } }));
    const { onChange, last } = setup(d);
    await userEvent.click(screen.getByRole('button', { name: 'Auto-layout' }));
    expect(last().nodes.map((n) => n.position.x)).toEqual([0, 220, 440]);
    await userEvent.click(screen.getByRole('button', { name: 'Auto-layout' }));
    expect(onChange).toHaveBeenCalledTimes(1);
  });
});

import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { newFlowDraft } from './draft';
import { FlowContextMenu } from './FlowContextMenu';
import { FlowNodeDetails, type FlowNodeCatalog } from './FlowNodeDetails';
import { FlowNodePicker } from './FlowNodePicker';
import type { Definition, NodeKind } from './model';
import { MultiSelectField } from './MultiSelectField';

const KINDS: NodeKind[] = ['ai', 'landscape', 'visualization'];

function renderPicker(kinds = KINDS) {
  const onPick = vi.fn();
  const onCancel = vi.fn();
  const view = render(
    <FlowNodePicker
      open
      kinds={kinds}
      onPick={onPick}
      onCancel={onCancel}
      title="Add node after a"
    />,
  );
  return { onPick, onCancel, view };
}

const options = () => screen.getAllByRole('option').map((o) => o.textContent);
const highlighted = () =>
  screen.getAllByRole('option').find((o) => o.getAttribute('aria-selected') === 'true')
    ?.textContent;

describe('FlowNodePicker', () => {
  it('opens titled, with the search box focused and nothing highlighted', () => {
    renderPicker();
    expect(screen.getByRole('dialog', { name: 'Add node after a' })).toBeInTheDocument();
    expect(screen.getByRole('searchbox', { name: 'Search nodes' })).toHaveFocus();
    expect(screen.getByRole('searchbox')).toHaveAttribute('placeholder', 'Search…');
    expect(options()).toEqual(['AI', 'Landscape', 'Visualization']);
    expect(highlighted()).toBeUndefined();
  });

  it('filters by label ignoring case and blanks, and Enter picks the first shown kind', async () => {
    const { onPick } = renderPicker();
    await userEvent.type(screen.getByRole('searchbox'), '  LAND ');
    expect(options()).toEqual(['Landscape']);
    await userEvent.keyboard('{Enter}');
    expect(onPick).toHaveBeenCalledWith('landscape');
  });

  it('shows "No matches" and Enter does nothing', async () => {
    const { onPick } = renderPicker();
    await userEvent.type(screen.getByRole('searchbox'), 'xyz{Enter}');
    expect(screen.getByRole('listbox', { name: 'Node types' })).toHaveTextContent('No matches');
    expect(onPick).not.toHaveBeenCalled();
  });

  it.each([
    ['{ArrowDown}', 'AI'],
    ['{ArrowUp}', 'Visualization'],
    ['{ArrowDown}{ArrowDown}{ArrowDown}{ArrowDown}', 'AI'],
    ['{ArrowUp}{ArrowUp}', 'Landscape'],
  ])('keys %s from the search box highlight and focus %s', async (keys, label) => {
    renderPicker();
    await userEvent.click(screen.getByRole('searchbox'));
    await userEvent.keyboard(keys);
    expect(highlighted()).toBe(label);
    expect(screen.getByRole('option', { name: label })).toHaveFocus();
  });

  it('picks the focused option with Enter or Space, and the highlighted one from the search box', async () => {
    const { onPick } = renderPicker();
    await userEvent.keyboard('{ArrowDown}{ArrowDown}{Enter}');
    await userEvent.keyboard(' ');
    expect(onPick.mock.calls).toEqual([['landscape'], ['landscape']]);
  });

  it('clears the highlight when the search text changes', async () => {
    const { onPick } = renderPicker();
    await userEvent.keyboard('{ArrowUp}');
    expect(highlighted()).toBe('Visualization');
    await userEvent.click(screen.getByRole('searchbox'));
    await userEvent.type(screen.getByRole('searchbox'), 'a');
    expect(highlighted()).toBeUndefined();
    await userEvent.keyboard('{Enter}');
    expect(onPick).toHaveBeenCalledWith('ai');
  });

  it('cancels with Escape from the search box or an option, and with a backdrop click only', async () => {
    const { onCancel } = renderPicker();
    await userEvent.keyboard('{Escape}');
    expect(onCancel).toHaveBeenCalledTimes(1);
    await userEvent.keyboard('{ArrowDown}{Escape}');
    expect(onCancel).toHaveBeenCalledTimes(2);
    await userEvent.click(screen.getByRole('dialog'));
    expect(onCancel).toHaveBeenCalledTimes(2);
    await userEvent.click(screen.getByRole('dialog').parentElement!);
    expect(onCancel).toHaveBeenCalledTimes(3);
  });

  it('starts afresh at each opening', async () => {
    const props = { kinds: KINDS, onPick: vi.fn(), onCancel: vi.fn() };
    const { rerender } = render(<FlowNodePicker open {...props} />);
    await userEvent.type(screen.getByRole('searchbox'), 'viz');
    rerender(<FlowNodePicker open={false} {...props} />);
    rerender(<FlowNodePicker open {...props} />);
    expect(screen.getByRole('dialog', { name: 'Add node' })).toBeInTheDocument();
    expect(screen.getByRole('searchbox')).toHaveValue('');
    expect(screen.getByRole('searchbox')).toHaveFocus();
  });
});

describe('FlowContextMenu', () => {
  const items = () => screen.getAllByRole('menuitem').map((i) => i.textContent);

  it('offers Enable for a node with the disabled cue, wraps with Up, and acts then closes', async () => {
    const onAction = vi.fn();
    const onClose = vi.fn();
    render(
      <FlowContextMenu
        open
        variant="node"
        x={40}
        y={50}
        disabledActive
        onClose={onClose}
        onAction={onAction}
      />,
    );
    const menu = screen.getByRole('menu', { name: 'Node actions' });
    expect(menu).toHaveStyle({ left: '40px', top: '50px' });
    expect(items()).toEqual(['Edit', 'Duplicate', 'Enable', 'Delete']);
    expect(screen.getByRole('menuitem', { name: 'Edit' })).toHaveFocus();
    await userEvent.keyboard('{ArrowUp}');
    expect(screen.getByRole('menuitem', { name: 'Delete' })).toHaveFocus();
    await userEvent.keyboard('{ArrowDown}{ArrowDown}{Enter}');
    expect(onAction).toHaveBeenCalledWith({ kind: 'duplicate' });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('reads Disable without the cue, and the canvas menu offers one item', async () => {
    const onAction = vi.fn();
    const { rerender } = render(
      <FlowContextMenu open variant="node" x={0} y={0} onClose={vi.fn()} onAction={onAction} />,
    );
    expect(items()).toEqual(['Edit', 'Duplicate', 'Disable', 'Delete']);
    rerender(
      <FlowContextMenu open variant="canvas" x={0} y={0} onClose={vi.fn()} onAction={onAction} />,
    );
    expect(screen.getByRole('menu', { name: 'Canvas actions' })).toBeInTheDocument();
    await userEvent.click(screen.getByRole('menuitem', { name: 'Add node here' }));
    expect(onAction).toHaveBeenCalledWith({ kind: 'add-here' });
  });

  it('closes with Escape and with a click or right click on the covering layer', async () => {
    const onClose = vi.fn();
    const onAction = vi.fn();
    render(
      <FlowContextMenu open variant="node" x={0} y={0} onClose={onClose} onAction={onAction} />,
    );
    await userEvent.keyboard('{Escape}');
    const layer = screen.getByRole('menu').parentElement!;
    await userEvent.click(layer);
    await userEvent.pointer({ keys: '[MouseRight]', target: layer });
    expect(onClose).toHaveBeenCalledTimes(3);
    expect(onAction).not.toHaveBeenCalled();
  });
});

const catalog: FlowNodeCatalog = {
  models: [{ id: 'gpt-x', label: 'gpt-x' }],
  skills: Array.from({ length: 23 }, (_, i) => ({ id: `s${i + 1}`, label: `Skill ${i + 1}` })),
  dashboards: [{ id: 'dash-sales', label: 'Sales Overview' }],
};

function DetailsHarness({
  start,
  nodeID,
  onDef,
}: {
  start: Definition;
  nodeID: string;
  onDef?: (d: Definition) => void;
}) {
  const [def, setDef] = useState(start);
  return (
    <FlowNodeDetails
      def={def}
      nodeID={nodeID}
      catalog={catalog}
      onClose={() => {}}
      onChange={(d) => {
        setDef(d);
        onDef?.(d);
      }}
    />
  );
}

describe('FlowNodeDetails', () => {
  it('draws nothing for an id that is not in the definition', () => {
    const { container } = render(
      <FlowNodeDetails
        def={newFlowDraft('f')}
        nodeID="gone"
        onClose={vi.fn()}
        onChange={vi.fn()}
      />,
    );
    expect(container).toBeEmptyDOMElement();
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('edits the trigger live and keeps the focus in the field', async () => {
    const onDef = vi.fn();
    render(<DetailsHarness start={newFlowDraft('f')} nodeID="t" onDef={onDef} />);
    const dialog = screen.getByRole('dialog', { name: 'Schedule Trigger t details' });
    expect(dialog.contains(document.activeElement)).toBe(true);
    const cron = screen.getByLabelText('Cron (5-field)');
    expect(cron).toHaveAttribute('placeholder', '0 9 * * *');
    await userEvent.clear(cron);
    await userEvent.type(cron, '5 *');
    expect(cron).toHaveFocus();
    expect(onDef.mock.calls.at(-1)![0].nodes[0].config).toEqual({ cron: '5 *', timezone: 'UTC' });
    expect(screen.getByLabelText('Timezone')).toHaveValue('UTC');
  });

  it('switching to embed shows Dashboard in place of Theme and keeps the theme stored', async () => {
    const onDef = vi.fn();
    render(<DetailsHarness start={newFlowDraft('f')} nodeID="v" onDef={onDef} />);
    expect(screen.getByLabelText('Theme')).toHaveValue('tovi-light');
    await userEvent.selectOptions(screen.getByLabelText('Mode'), 'embed (saved dashboard)');
    expect(screen.queryByLabelText('Theme')).toBeNull();
    await userEvent.selectOptions(screen.getByLabelText('Dashboard'), 'Sales Overview');
    expect(onDef.mock.calls.at(-1)![0].nodes[2].config).toEqual({
      vizMode: 'embed',
      theme: 'tovi-light',
      dashboardID: 'dash-sales',
    });
  });

  it('shows the node issues, the ai fields the catalogue allows, and nothing for an unknown kind', () => {
    const d = newFlowDraft('f');
    d.edges = [{ source: 't', target: 'a' }];
    d.nodes.push({ id: 'm', kind: 'email' as NodeKind, config: {}, position: { x: 0, y: 0 } });
    const { rerender } = render(
      <FlowNodeDetails def={d} nodeID="v" onClose={vi.fn()} onChange={vi.fn()} catalog={catalog} />,
    );
    expect(
      within(within(screen.getByRole('alert')).getByRole('list')).getByRole('listitem'),
    ).toHaveTextContent('node is not reachable from the trigger');
    rerender(
      <FlowNodeDetails def={d} nodeID="a" onClose={vi.fn()} onChange={vi.fn()} catalog={catalog} />,
    );
    expect(screen.getByLabelText('Model')).toHaveDisplayValue('(workspace default)');
    expect(screen.getByRole('group', { name: 'Skills' })).toBeInTheDocument();
    expect(screen.queryByRole('group', { name: 'Agents' })).toBeNull();
    rerender(<FlowNodeDetails def={d} nodeID="m" onClose={vi.fn()} onChange={vi.fn()} />);
    expect(screen.queryByRole('textbox')).toBeNull();
  });

  it('closes with the × button, Escape and the backdrop', async () => {
    const onClose = vi.fn();
    render(
      <FlowNodeDetails def={newFlowDraft('f')} nodeID="a" onClose={onClose} onChange={vi.fn()} />,
    );
    await userEvent.click(screen.getByRole('button', { name: 'Close a details' }));
    await userEvent.keyboard('{Escape}');
    await userEvent.click(screen.getByRole('dialog').parentElement!);
    expect(onClose).toHaveBeenCalledTimes(3);
  });
});

describe('MultiSelectField', () => {
  function Harness({ onChange }: { onChange?: (ids: string[]) => void }) {
    const [sel, setSel] = useState<string[]>(['ghost']);
    return (
      <MultiSelectField
        label="Skills"
        options={catalog.skills!}
        selected={sel}
        onChange={(ids) => {
          setSel(ids);
          onChange?.(ids);
        }}
      />
    );
  }
  const count = () => screen.getByText(/ of |^0$/).textContent;

  it('pages through 23 options ten at a time', async () => {
    render(<Harness />);
    const next = screen.getByRole('button', { name: 'Next Skills page' });
    const prev = screen.getByRole('button', { name: 'Previous Skills page' });
    expect(count()).toBe('1–10 of 23');
    expect(prev).toBeDisabled();
    await userEvent.click(next);
    expect(count()).toBe('11–20 of 23');
    await userEvent.click(next);
    expect(count()).toBe('21–23 of 23');
    expect(next).toBeDisabled();
    expect(screen.getAllByRole('checkbox').map((c) => c.nextSibling!.textContent)).toEqual([
      'Skill 21',
      'Skill 22',
      'Skill 23',
    ]);
  });

  it('a search from the third page shows its matches from page one, and "0" when none match', async () => {
    render(<Harness />);
    await userEvent.click(screen.getByRole('button', { name: 'Next Skills page' }));
    await userEvent.click(screen.getByRole('button', { name: 'Next Skills page' }));
    await userEvent.type(screen.getByRole('searchbox', { name: 'Search Skills' }), ' S2 ');
    expect(count()).toBe('1–5 of 5'); // ids s2, s20 … s23
    expect(screen.getByRole('button', { name: 'Next Skills page' })).toBeDisabled();
    await userEvent.clear(screen.getByRole('searchbox'));
    await userEvent.type(screen.getByRole('searchbox'), 'nothing');
    expect(count()).toBe('0');
    expect(screen.getByText('No matches')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Previous Skills page' })).toBeDisabled();
  });

  it('shows the last page that still exists when the options shrink under it', async () => {
    const opts = catalog.skills!;
    const { rerender } = render(
      <MultiSelectField label="Skills" options={opts} selected={[]} onChange={vi.fn()} />,
    );
    await userEvent.click(screen.getByRole('button', { name: 'Next Skills page' }));
    await userEvent.click(screen.getByRole('button', { name: 'Next Skills page' }));
    rerender(
      <MultiSelectField
        label="Skills"
        options={opts.slice(0, 13)}
        selected={[]}
        onChange={vi.fn()}
      />,
    );
    expect(count()).toBe('11–13 of 13');
    rerender(
      <MultiSelectField
        label="Skills"
        options={opts.slice(0, 3)}
        selected={[]}
        onChange={vi.fn()}
      />,
    );
    expect(count()).toBe('1–3 of 3');
  });

  it('appends toggled ids, counts unknown ids, and removes through the summary', async () => {
    const onChange = vi.fn();
    render(<Harness onChange={onChange} />);
    expect(screen.getByText('1 selected')).toBeInTheDocument();
    await userEvent.click(screen.getByLabelText('Skill 3'));
    await userEvent.click(screen.getByLabelText('Skill 1'));
    expect(onChange).toHaveBeenLastCalledWith(['ghost', 's3', 's1']);
    const summary = screen.getByText('3 selected').closest('details')!;
    expect(
      within(summary)
        .getAllByRole('listitem')
        .map((li) => li.firstChild!.textContent),
    ).toEqual(['Skill 1', 'Skill 3']);
    await userEvent.click(within(summary).getByRole('button', { name: 'Remove Skill 1' }));
    expect(onChange).toHaveBeenLastCalledWith(['ghost', 's3']);
    await userEvent.click(screen.getByLabelText('Skill 3'));
    expect(onChange).toHaveBeenLastCalledWith(['ghost']);
    expect(screen.getByText('1 selected')).toBeInTheDocument();
  });
});

import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it } from 'vitest';
import type { SAPSystem } from '../api';
import { SystemMultiSelect } from './SystemMultiSelect';

const systems: SAPSystem[] = [
  { id: 'a', name: 'A', client: '100', authMethod: 'spnego' },
  { id: 'b', name: 'B' },
  { id: 'c', client: '300' },
];

function Host({ initial = [] as string[], disabled = false }) {
  const [ids, setIds] = useState(initial);
  return (
    <>
      <SystemMultiSelect
        systems={systems}
        selectedIds={ids}
        onChange={setIds}
        disabled={disabled}
      />
      <output data-testid="ids">{ids.join(',')}</output>
    </>
  );
}

const ids = () => screen.getByTestId('ids').textContent;

describe('SystemMultiSelect', () => {
  it('attaches in order, promotes a default, and detaching the default promotes the next', async () => {
    const user = userEvent.setup();
    render(<Host />);
    const trigger = screen.getByRole('button', { name: 'Attach SAP systems — none' });
    expect(trigger).toHaveTextContent('no system');
    await user.click(trigger);
    // The open picker is its own chunk: the first opening may wait for it.
    const panel = await screen.findByRole('dialog', { name: 'Attach SAP systems' });
    // The sign-on kind reaches assistive technology, not only the mouse tooltip.
    expect(
      within(panel)
        .getAllByRole('img', { name: /Windows SSO|Password/ })
        .map((i) => i.getAttribute('aria-label')),
    ).toEqual(['Windows SSO', 'Password', 'Password']);
    await user.click(within(panel).getByRole('checkbox', { name: 'B' }));
    await user.click(within(panel).getByRole('checkbox', { name: 'A (100)' }));
    expect(ids()).toBe('b,a');
    expect(
      within(panel).getByRole('img', { name: 'default target' }).closest('li'),
    ).toHaveTextContent('B');
    await user.click(within(panel).getByRole('button', { name: 'Set A (100) as default' }));
    expect(ids()).toBe('a,b');
    await user.click(within(panel).getByRole('checkbox', { name: 'A (100)' }));
    expect(ids()).toBe('b');
    expect(
      within(panel).getByRole('img', { name: 'default target' }).closest('li'),
    ).toHaveTextContent('B');
    expect(within(panel).getByRole('checkbox', { name: 'c (300)' })).not.toBeChecked();
    await user.click(within(panel).getByRole('button', { name: 'Done' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByRole('button', { name: 'Attach SAP systems — B' })).toHaveFocus();
  });

  it('summarises several systems and closes on Escape', async () => {
    const user = userEvent.setup();
    render(<Host initial={['a', 'b', 'c']} />);
    const trigger = screen.getByRole('button', { name: 'Attach SAP systems — 3 attached' });
    expect(trigger).toHaveTextContent('3 systems');
    await user.click(trigger);
    expect(await screen.findByRole('dialog')).toBeInTheDocument();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('stays closed while disabled', async () => {
    const user = userEvent.setup();
    render(<Host disabled />);
    await user.click(screen.getByRole('button', { name: /Attach SAP systems/ }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

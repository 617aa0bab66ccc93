import { describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useRef, useState } from 'react';
import { CommandMenu, filterCommands, type CommandItem } from './CommandMenu';
import { usePopoverPanel } from './usePopoverPanel';
import { usePopoverMenu } from './usePopoverMenu';

function commands(log: string[]): CommandItem[] {
  return ['Chat', 'Flow', 'Settings', 'Dashboards'].map((v) => ({
    id: v,
    label: `Go to ${v}`,
    hint: 'Navigate',
    run: () => log.push(v),
  }));
}

describe('CommandMenu', () => {
  function Palette({ log }: { log: string[] }) {
    const [open, setOpen] = useState(false);
    return (
      <>
        <button onClick={() => setOpen(true)}>palette</button>
        <CommandMenu open={open} onClose={() => setOpen(false)} commands={commands(log)} />
      </>
    );
  }

  it('filters as you type, moves with the arrows (wrapping) and runs on Enter, then restores focus', async () => {
    const user = userEvent.setup();
    const log: string[] = [];
    render(<Palette log={log} />);
    await user.click(screen.getByRole('button', { name: 'palette' }));
    const input = screen.getByRole('combobox', { name: 'Command palette' });
    expect(input).toHaveFocus();
    await user.keyboard('{ArrowUp}');
    expect(screen.getByRole('option', { selected: true })).toHaveTextContent('Go to Dashboards');
    await user.keyboard('{ArrowDown}');
    expect(screen.getByRole('option', { selected: true })).toHaveTextContent('Go to Chat');
    await user.type(input, 'go s');
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual([
      'Go to SettingsNavigate',
      'Go to DashboardsNavigate',
    ]);
    await user.keyboard('{ArrowDown}{Enter}');
    expect(log).toEqual(['Dashboards']);
    expect(screen.queryByRole('combobox')).toBeNull();
    expect(screen.getByRole('button', { name: 'palette' })).toHaveFocus();
  });

  it('Escape closes without running; no match shows a status; reopening starts with an empty query', async () => {
    const user = userEvent.setup();
    const log: string[] = [];
    render(<Palette log={log} />);
    await user.click(screen.getByRole('button', { name: 'palette' }));
    await user.type(screen.getByRole('combobox'), 'zzz');
    expect(screen.getByRole('status')).toHaveTextContent('No matching commands');
    await user.keyboard('{Enter}{Escape}');
    expect(log).toEqual([]);
    expect(screen.queryByRole('combobox')).toBeNull();
    await user.click(screen.getByRole('button', { name: 'palette' }));
    expect(screen.getByRole('combobox')).toHaveValue('');
  });

  it('a click on an option runs it', async () => {
    const user = userEvent.setup();
    const log: string[] = [];
    render(<Palette log={log} />);
    await user.click(screen.getByRole('button', { name: 'palette' }));
    await user.click(screen.getByRole('option', { name: /Go to Flow/ }));
    expect(log).toEqual(['Flow']);
  });

  it('matches every word anywhere in label, hint and keywords', () => {
    const items = [
      { id: 'a', label: 'Go to Flow', keywords: 'schedule automation', run: () => {} },
      { id: 'b', label: 'Toggle theme', hint: 'Appearance', run: () => {} },
    ];
    expect(filterCommands(items, '  ').map((c) => c.id)).toEqual(['a', 'b']);
    expect(filterCommands(items, 'AUTOMATION flow').map((c) => c.id)).toEqual(['a']);
    expect(filterCommands(items, 'appear').map((c) => c.id)).toEqual(['b']);
    expect(filterCommands(items, 'flow theme')).toEqual([]);
  });
});

describe('usePopoverPanel', () => {
  function Popover({ onClose, dismissible }: { onClose?: () => void; dismissible?: boolean }) {
    const [open, setOpen] = useState(false);
    const triggerRef = useRef<HTMLButtonElement>(null);
    const popoverRef = useRef<HTMLDivElement>(null);
    const close = () => {
      onClose?.();
      setOpen(false);
    };
    usePopoverPanel({ open, onClose: close, triggerRef, popoverRef, dismissible });
    return (
      <>
        <button ref={triggerRef} onClick={() => setOpen((o) => !o)}>
          systems
        </button>
        <button>outside</button>
        {open && (
          <div ref={popoverRef} role="group" aria-label="panel">
            <input aria-label="a" />
            <input aria-label="b" />
          </div>
        )}
      </>
    );
  }

  it('focuses the first control, keeps Tab inside, closes on Escape and returns focus', async () => {
    const user = userEvent.setup();
    render(<Popover />);
    await user.click(screen.getByRole('button', { name: 'systems' }));
    expect(screen.getByRole('textbox', { name: 'a' })).toHaveFocus();
    await user.tab();
    expect(screen.getByRole('textbox', { name: 'b' })).toHaveFocus();
    await user.tab();
    expect(screen.getByRole('textbox', { name: 'a' })).toHaveFocus();
    await user.tab({ shift: true });
    expect(screen.getByRole('textbox', { name: 'b' })).toHaveFocus();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('group')).toBeNull();
    expect(screen.getByRole('button', { name: 'systems' })).toHaveFocus();
  });

  it('a press outside closes; a press inside or on the trigger does not', () => {
    const onClose = vi.fn();
    render(<Popover onClose={onClose} />);
    fireEvent.click(screen.getByRole('button', { name: 'systems' }));
    fireEvent.mouseDown(screen.getByRole('textbox', { name: 'b' }));
    fireEvent.mouseDown(screen.getByRole('button', { name: 'systems' }));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.mouseDown(screen.getByRole('button', { name: 'outside' }));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('a panel that is not dismissible ignores Escape, but a press outside still closes it', async () => {
    const user = userEvent.setup();
    const onClose = vi.fn();
    render(<Popover onClose={onClose} dismissible={false} />);
    await user.click(screen.getByRole('button', { name: 'systems' }));
    await user.keyboard('{Escape}');
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole('group')).toBeInTheDocument();
    fireEvent.mouseDown(screen.getByRole('button', { name: 'outside' }));
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('group')).not.toBeInTheDocument();
  });
});

describe('usePopoverMenu', () => {
  function Menu({ dismissible, wrapped = true }: { dismissible?: boolean; wrapped?: boolean }) {
    const { open, toggle, close, triggerRef, popoverRef, wrapperRef } = usePopoverMenu({
      dismissible,
    });
    return (
      <>
        <div ref={wrapped ? wrapperRef : undefined}>
          <button ref={triggerRef} aria-expanded={open} onClick={toggle}>
            menu
          </button>
          <span data-testid="beside">beside</span>
        </div>
        <button>outside</button>
        {open && (
          <div ref={popoverRef} role="menu">
            <button role="menuitem" onClick={close}>
              done
            </button>
          </div>
        )}
      </>
    );
  }

  it('toggles from the trigger, closes from inside and returns focus to the trigger', async () => {
    const user = userEvent.setup();
    render(<Menu />);
    const trigger = screen.getByRole('button', { name: 'menu' });
    await user.click(trigger);
    expect(screen.getByRole('menuitem', { name: 'done' })).toHaveFocus();
    await user.click(trigger);
    expect(screen.queryByRole('menu')).toBeNull();
    await user.click(trigger);
    await user.click(screen.getByRole('menuitem', { name: 'done' }));
    expect(screen.queryByRole('menu')).toBeNull();
    expect(trigger).toHaveAttribute('aria-expanded', 'false');
    expect(trigger).toHaveFocus();
  });

  it.each([
    { wrapped: true, besideKeepsOpen: true },
    { wrapped: false, besideKeepsOpen: false },
  ])(
    'a press beside the trigger keeps it open only inside the wrapper (wrapped: $wrapped)',
    ({ wrapped, besideKeepsOpen }) => {
      render(<Menu wrapped={wrapped} />);
      fireEvent.click(screen.getByRole('button', { name: 'menu' }));
      fireEvent.mouseDown(screen.getByRole('button', { name: 'menu' }));
      expect(screen.getByRole('menu')).toBeInTheDocument();
      fireEvent.mouseDown(screen.getByTestId('beside'));
      expect(!!screen.queryByRole('menu')).toBe(besideKeepsOpen);
      fireEvent.mouseDown(screen.getByRole('button', { name: 'outside' }));
      expect(screen.queryByRole('menu')).toBeNull();
    },
  );

  it.each([
    { dismissible: undefined, closes: true },
    { dismissible: false, closes: false },
  ])('Escape closes unless not dismissible ($dismissible)', async ({ dismissible, closes }) => {
    const user = userEvent.setup();
    render(<Menu dismissible={dismissible} />);
    await user.click(screen.getByRole('button', { name: 'menu' }));
    await user.keyboard('{Escape}');
    expect(!screen.queryByRole('menu')).toBe(closes);
  });
});

import { describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useRef, useState } from 'react';
import { ConfirmDialog } from './ConfirmDialog';
import { Dialog } from './Dialog';
import { Drawer } from './Drawer';
import { OverlayProvider } from './Overlay';
import { PromptDialog } from './PromptDialog';

function backdrop(): HTMLElement {
  const all = document.querySelectorAll<HTMLElement>('.overlay-backdrop');
  return all[all.length - 1] as HTMLElement;
}

/** A page with an opener button, so focus restore can be observed. */
function Harness({ kind }: { kind: 'dialog' | 'drawer' }) {
  const [open, setOpen] = useState(false);
  const close = () => setOpen(false);
  return (
    <OverlayProvider>
      <button onClick={() => setOpen(true)}>open</button>
      <button>elsewhere</button>
      {kind === 'dialog' ? (
        <Dialog open={open} onClose={close} title="Title" footer={<button>last</button>}>
          <button>first</button>
        </Dialog>
      ) : (
        <Drawer open={open} onClose={close} labelledBy="dh" closeLabel="Close drawer">
          <h2 id="dh">Drawer</h2>
          <button>first</button>
          <button>last</button>
        </Drawer>
      )}
    </OverlayProvider>
  );
}

describe.each(['dialog', 'drawer'] as const)('%s focus and dismissal', (kind) => {
  it('moves focus in, traps Tab both ways, closes on Escape and restores focus', async () => {
    const user = userEvent.setup();
    render(<Harness kind={kind} />);
    const opener = screen.getByRole('button', { name: 'open' });
    await user.click(opener);
    const dialog = screen.getByRole('dialog');
    expect(dialog).toContainElement(document.activeElement as HTMLElement);
    for (let i = 0; i < 5; i++) {
      await user.tab();
      expect(dialog).toContainElement(document.activeElement as HTMLElement);
    }
    await user.tab({ shift: true });
    expect(dialog).toContainElement(document.activeElement as HTMLElement);
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(opener).toHaveFocus();
  });

  it('closes on a click that starts and ends on the backdrop, not on a drag out of the panel', async () => {
    const user = userEvent.setup();
    render(<Harness kind={kind} />);
    await user.click(screen.getByRole('button', { name: 'open' }));
    const panel = screen.getByRole('dialog');
    // Press inside the panel, release on the backdrop: a text selection, not a dismissal.
    fireEvent.mouseDown(panel);
    fireEvent.click(backdrop());
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    fireEvent.click(panel);
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    fireEvent.mouseDown(backdrop());
    fireEvent.click(backdrop());
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

it('the drawer names its close button and is labelled by its heading', async () => {
  const user = userEvent.setup();
  render(<Harness kind="drawer" />);
  await user.click(screen.getByRole('button', { name: 'open' }));
  expect(screen.getByRole('dialog', { name: 'Drawer' })).toBeInTheDocument();
  await user.click(screen.getByRole('button', { name: 'Close drawer' }));
  expect(screen.queryByRole('dialog')).toBeNull();
});

it('Escape closes only the topmost of stacked overlays', async () => {
  const user = userEvent.setup();
  const closeDrawer = vi.fn();
  const closeConfirm = vi.fn();
  render(
    <>
      <Drawer open onClose={closeDrawer} labelledBy="h">
        <h2 id="h">Runs</h2>
      </Drawer>
      <ConfirmDialog
        open
        title="Delete?"
        message="Really"
        onConfirm={() => {}}
        onClose={closeConfirm}
      />
    </>,
  );
  await user.keyboard('{Escape}');
  expect(closeConfirm).toHaveBeenCalledTimes(1);
  expect(closeDrawer).not.toHaveBeenCalled();
});

describe('ConfirmDialog', () => {
  it('confirm calls onConfirm then onClose; Cancel, Escape and backdrop call only onClose', async () => {
    const user = userEvent.setup();
    const calls: string[] = [];
    const props = {
      open: true,
      title: 'Delete chat?',
      message: 'It cannot be undone.',
      onConfirm: () => calls.push('confirm'),
      onClose: () => calls.push('close'),
    };
    const { rerender } = render(<ConfirmDialog {...props} confirmLabel="Delete" />);
    expect(screen.getByRole('alertdialog', { name: 'Delete chat?' })).toHaveAccessibleDescription(
      'It cannot be undone.',
    );
    await user.click(screen.getByRole('button', { name: 'Delete' }));
    expect(calls).toEqual(['confirm', 'close']);

    calls.length = 0;
    await user.click(screen.getByRole('button', { name: 'Cancel' }));
    await user.keyboard('{Escape}');
    fireEvent.mouseDown(backdrop());
    fireEvent.click(backdrop());
    expect(calls).toEqual(['close', 'close', 'close']);

    rerender(<ConfirmDialog {...props} open={false} />);
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });

  it('the danger tone shows a warning glyph, a danger button and starts on Cancel', () => {
    render(
      <ConfirmDialog
        open
        tone="danger"
        title="Delete"
        message="m"
        onConfirm={() => {}}
        onClose={() => {}}
      />,
    );
    expect(document.querySelector('.confirm__glyph')).not.toBeNull();
    expect(screen.getByRole('button', { name: 'Confirm' })).toHaveClass('btn--danger');
    expect(screen.getByRole('button', { name: 'Cancel' })).toHaveFocus();
  });
});

describe('PromptDialog', () => {
  function PromptHarness({ onConfirm }: { onConfirm: (v: string) => void }) {
    const [open, setOpen] = useState(false);
    return (
      <>
        <button onClick={() => setOpen(true)}>rename</button>
        <PromptDialog
          open={open}
          title="Rename workspace"
          label="Name"
          initialValue="Old name"
          onConfirm={onConfirm}
          onClose={() => setOpen(false)}
        />
      </>
    );
  }

  it('seeds and focuses the field each opening, disables Confirm on blank text, trims the value', async () => {
    const user = userEvent.setup();
    const onConfirm = vi.fn();
    render(<PromptHarness onConfirm={onConfirm} />);
    await user.click(screen.getByRole('button', { name: 'rename' }));
    const field = screen.getByRole('textbox', { name: 'Name' });
    expect(field).toHaveFocus();
    expect(field).toHaveValue('Old name');
    await user.clear(field);
    await user.type(field, '   ');
    expect(screen.getByRole('button', { name: 'Confirm' })).toBeDisabled();
    await user.keyboard('{Control>}{Enter}{/Control}');
    expect(onConfirm).not.toHaveBeenCalled();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();

    // Reopening starts from the initial value again, not the abandoned edit.
    await user.click(screen.getByRole('button', { name: 'rename' }));
    expect(screen.getByRole('textbox', { name: 'Name' })).toHaveValue('Old name');
    await user.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(onConfirm).not.toHaveBeenCalled();
  });

  it.each([
    ['Ctrl+Enter', '{Control>}{Enter}{/Control}'],
    ['Cmd+Enter', '{Meta>}{Enter}{/Meta}'],
  ])('%s confirms with the trimmed text and closes', async (_name, keys) => {
    const user = userEvent.setup();
    const onConfirm = vi.fn();
    render(<PromptHarness onConfirm={onConfirm} />);
    await user.click(screen.getByRole('button', { name: 'rename' }));
    const field = screen.getByRole('textbox', { name: 'Name' });
    await user.clear(field);
    await user.type(field, '  New name \n');
    await user.keyboard(keys);
    expect(onConfirm).toHaveBeenCalledWith('New name');
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('plain Enter adds a line instead of confirming', async () => {
    const user = userEvent.setup();
    const onConfirm = vi.fn();
    render(<PromptHarness onConfirm={onConfirm} />);
    await user.click(screen.getByRole('button', { name: 'rename' }));
    await user.keyboard('{Enter}x');
    expect(onConfirm).not.toHaveBeenCalled();
    expect(screen.getByRole('textbox', { name: 'Name' })).toHaveValue('Old name\nx');
  });
});

it('an overlay with an explicit initial focus target starts there', () => {
  function WithTarget() {
    const ref = useRef<HTMLButtonElement>(null);
    return (
      <Dialog open onClose={() => {}} title="T" initialFocus={ref}>
        <button>one</button>
        <button ref={ref}>two</button>
      </Dialog>
    );
  }
  render(<WithTarget />);
  expect(screen.getByRole('button', { name: 'two' })).toHaveFocus();
});

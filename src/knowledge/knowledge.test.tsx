import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import type { Project } from '../api';
import { OverlayProvider } from '../kit';
import { CatalogFilter, CatalogSearch, ProjectPicker, SaveDashboardDialog, catalogMatch } from '.';

describe('catalogMatch', () => {
  it.each([
    ['', ['x'], true],
    ['   ', [], true],
    [' ABAP ', ['Code review', 'abap checks'], true],
    ['sd', [undefined, 'Pricing (SD)'], true],
    ['mm', ['Pricing'], false],
  ])('%j in %j → %s', (q, fields, want) => {
    expect(catalogMatch(q, fields)).toBe(want);
  });
});

describe('catalogue controls', () => {
  it('toggles facets and "All" empties the selection', () => {
    function Host() {
      const [sel, setSel] = useState<string[]>([]);
      return (
        <CatalogFilter label="Domains" facets={['SD', 'MM']} selected={sel} onChange={setSel} />
      );
    }
    render(<Host />);
    const pressed = (name: string) =>
      screen.getByRole('button', { name }).getAttribute('aria-pressed');
    expect(pressed('All')).toBe('true');
    fireEvent.click(screen.getByRole('button', { name: 'MM' }));
    fireEvent.click(screen.getByRole('button', { name: 'SD' }));
    expect([pressed('All'), pressed('SD'), pressed('MM')]).toEqual(['false', 'true', 'true']);
    fireEvent.click(screen.getByRole('button', { name: 'All' }));
    expect(pressed('MM')).toBe('false');
  });

  it('shows the live count and clears a non-blank search', () => {
    const onChange = vi.fn();
    const { rerender } = render(
      <CatalogSearch
        value=""
        onChange={onChange}
        total={9}
        shown={9}
        placeholder="Search"
        label="Search skills"
      />,
    );
    expect(screen.queryByRole('button', { name: 'clear search' })).toBeNull();
    rerender(
      <CatalogSearch
        value="ab"
        onChange={onChange}
        total={9}
        shown={2}
        placeholder="Search"
        label="Search skills"
      />,
    );
    expect(screen.getByText('2 / 9')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'clear search' }));
    expect(onChange).toHaveBeenCalledWith('');
  });
});

describe('project picker', () => {
  const project: Project = { id: 'proj-1', name: 'Pricing check', path: '/p' };
  const client = () => ({
    listProjects: vi.fn(async () => ({ projects: [project] })),
    createProject: vi.fn(async ({ name }: { name: string }) => ({
      id: 'proj-2',
      name,
      path: '/q',
    })),
    setActiveProject: vi.fn(async (req: { chatId: string; projectId?: string }) => req),
  });

  it('creates with the trimmed name and links it before reporting it', async () => {
    const c = client();
    const onSelected = vi.fn();
    render(<ProjectPicker client={c} chatId="chat-1" onSelected={onSelected} />);
    fireEvent.change(screen.getByRole('textbox', { name: 'New project name' }), {
      target: { value: '  New one ' },
    });
    fireEvent.click(screen.getByRole('button', { name: 'Create project' }));
    await waitFor(() =>
      expect(onSelected).toHaveBeenCalledWith(
        expect.objectContaining({ id: 'proj-2', name: 'New one' }),
      ),
    );
    expect(c.createProject).toHaveBeenCalledWith({ name: 'New one' });
    expect(c.setActiveProject).toHaveBeenCalledWith({ chatId: 'chat-1', projectId: 'proj-2' });
  });

  it('shows a failure inside the picker and reports nothing', async () => {
    const c = client();
    c.setActiveProject.mockRejectedValueOnce(new Error('set active project: 500'));
    const onSelected = vi.fn();
    render(<ProjectPicker client={c} chatId="chat-1" onSelected={onSelected} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Pricing check' }));
    expect((await screen.findByRole('alert')).textContent).toBe('set active project: 500');
    expect(onSelected).not.toHaveBeenCalled();
  });
});

describe('save as dashboard', () => {
  function Host({
    onSave,
  }: {
    onSave: (v: { name: string; description: string }) => Promise<unknown>;
  }) {
    const [open, setOpen] = useState(true);
    return (
      <OverlayProvider>
        <SaveDashboardDialog
          open={open}
          reportTitle="Fit-Gap — DEV vs QA"
          onSave={onSave}
          onClose={() => setOpen(false)}
        />
        <p>{open ? 'open' : 'closed'}</p>
      </OverlayProvider>
    );
  }

  it('stays open with the error after a rejection, then closes on success', async () => {
    const onSave = vi
      .fn()
      .mockRejectedValueOnce(new Error('save dashboard: 500'))
      .mockResolvedValueOnce({});
    render(<Host onSave={onSave} />);
    const name = screen.getByRole('textbox', { name: 'Name' }) as HTMLInputElement;
    expect(name.value).toBe('Fit-Gap — DEV vs QA');
    fireEvent.change(name, { target: { value: '  Weekly fit-gap ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect((await screen.findByRole('alert')).textContent).toBe('save dashboard: 500');
    expect(screen.getByText('open')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await screen.findByText('closed');
    expect(onSave).toHaveBeenLastCalledWith({ name: 'Weekly fit-gap', description: '' });
  });

  it('cannot save a blank name', () => {
    render(<Host onSave={vi.fn()} />);
    fireEvent.change(screen.getByRole('textbox', { name: 'Name' }), { target: { value: '   ' } });
    expect((screen.getByRole('button', { name: 'Save' }) as HTMLButtonElement).disabled).toBe(true);
  });
});

import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { BriefSession, CodingRunView, ProjectSpec } from '../../api';
import { OverlayProvider } from '../../kit';
import { BriefPanel } from './BriefPanel';
import { SpecPanel } from './SpecPanel';

function deferred<T>() {
  let resolve!: (v: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

const fence = '```';

function specClient(content = 'stored spec') {
  return {
    getProjectSpec: vi.fn(async (projectId: string): Promise<ProjectSpec> => ({
      projectId,
      path: 'spec/spec.md',
      content,
    })),
    saveProjectSpec: vi.fn(
      async (req: { projectId: string; content: string }): Promise<ProjectSpec> => ({
        ...req,
        path: 'spec/spec.md',
      }),
    ),
    saveProjectFile: vi.fn(
      async (req: { projectId: string; path: string; content: string }) => req,
    ),
    revealProject: vi.fn(async () => {}),
  };
}

describe('specification panel', () => {
  it('saves a proposed file with a relative path and refuses one that leaves the project', async () => {
    const c = specClient();
    const text = [
      `${fence}code file="src/ok.abap"`,
      'OK',
      fence,
      `${fence}code file="../../etc/cron.d/x"`,
      'BAD',
      fence,
    ].join('\n');
    render(<SpecPanel client={c} projectId="p1" lastAssistantText={text} />);
    fireEvent.click(screen.getByRole('button', { name: 'Save src/ok.abap' }));
    await screen.findByText('Saved src/ok.abap');
    fireEvent.click(screen.getByRole('button', { name: 'Save ../../etc/cron.d/x' }));
    expect((await screen.findByRole('alert')).textContent).toContain('contains ".."');
    expect(c.saveProjectFile).toHaveBeenCalledTimes(1);
    expect(c.saveProjectFile).toHaveBeenCalledWith({
      projectId: 'p1',
      path: 'src/ok.abap',
      content: 'OK',
    });
  });

  it('keeps an applied proposal when an older re-read answers later', async () => {
    const c = specClient();
    const slow = deferred<ProjectSpec>();
    c.getProjectSpec.mockImplementationOnce(() => slow.promise);
    render(
      <SpecPanel
        client={c}
        projectId="p1"
        lastAssistantText={`${fence}spec\n# Proposed\n${fence}`}
      />,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Apply to spec' }));
    await screen.findByText('Saved');
    slow.resolve({ projectId: 'p1', path: 'spec/spec.md', content: 'old content' });
    await waitFor(() => expect(screen.getByRole('heading', { name: 'Proposed' })).toBeTruthy());
    expect(screen.queryByText('old content')).toBeNull();
  });

  it('never reloads over an open editor', async () => {
    const c = specClient();
    const { rerender } = render(
      <SpecPanel client={c} projectId="p1" lastAssistantText="" refreshKey="a" />,
    );
    await screen.findByText('stored spec');
    fireEvent.click(screen.getByRole('button', { name: 'Edit' }));
    fireEvent.change(screen.getByRole('textbox', { name: 'specification editor' }), {
      target: { value: 'my draft' },
    });
    rerender(<SpecPanel client={c} projectId="p1" lastAssistantText="" refreshKey="b" />);
    expect(c.getProjectSpec).toHaveBeenCalledTimes(1);
    // Edit replaced the focused button; the keyboard lands in the editor it opened.
    expect(document.activeElement).toBe(
      screen.getByRole('textbox', { name: 'specification editor' }),
    );
    expect(
      (screen.getByRole('textbox', { name: 'specification editor' }) as HTMLTextAreaElement).value,
    ).toBe('my draft');
  });

  it('hands the focus back to Edit when Save or Cancel closes the editor, not when a save fails', async () => {
    const c = specClient();
    c.saveProjectSpec.mockRejectedValueOnce(new Error('disk full'));
    render(<SpecPanel client={c} projectId="p1" lastAssistantText="" />);
    await screen.findByText('stored spec');
    const press = (name: string) => {
      const b = screen.getByRole('button', { name });
      b.focus();
      fireEvent.click(b);
    };

    press('Edit');
    press('Cancel');
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Edit' }));

    press('Edit');
    press('Save');
    await screen.findByText('disk full');
    // The editor stays open with its text; so does the focus on Save.
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Save' }));
    press('Save');
    await screen.findByText('Saved');
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Edit' }));
  });
});

const brief = (phase: string): BriefSession =>
  ({
    id: 'b',
    projectId: 'p1',
    phase,
    status: 'active',
    questions: [],
    requirements: [],
    evidence: [],
  }) as unknown as BriefSession;

function briefClient(phase = 'implementation') {
  return {
    getBriefState: vi.fn(async () => brief(phase)),
    startBrief: vi.fn(async () => brief('discovery')),
    createCodingRun: vi.fn(
      async (): Promise<CodingRunView> =>
        ({
          projectId: 'p1',
          phase: 'gate',
          status: 'blocked',
          readiness: { ready: false, blocking: ['r1', 'r2', 'r3'] },
        }) as unknown as CodingRunView,
    ),
  };
}

describe('brief panel', () => {
  it('marks earlier phases done and the current one active', async () => {
    render(<BriefPanel client={briefClient('acceptance')} projectId="p1" refreshKey="" />);
    const active = await screen.findByText(/3 Acceptance/);
    expect(active.className).toContain('brief-phase--active');
    expect(screen.getByText(/1 Discovery/).className).toContain('brief-phase--done');
    expect(screen.getByText(/5 Implementation/).className).toContain('brief-phase--none');
  });

  it('lists blocking reasons and offers the override only for a local build', async () => {
    const c = briefClient();
    render(
      <OverlayProvider>
        <BriefPanel client={c} projectId="p1" refreshKey="" />
      </OverlayProvider>,
    );
    fireEvent.click(await screen.findByRole('button', { name: 'Send directly to system' }));
    await screen.findByText('r3');
    expect(screen.queryByRole('button', { name: 'Override & proceed' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Build locally' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Override & proceed' }));
    fireEvent.change(await screen.findByRole('textbox', { name: 'Override rationale' }), {
      target: { value: '  critic is wrong  ' },
    });
    const dialogConfirm = screen.getAllByRole('button', { name: 'Override & proceed' }).at(-1)!;
    fireEvent.click(dialogConfirm);
    await waitFor(() =>
      expect(c.createCodingRun).toHaveBeenLastCalledWith('p1', 'spec-first', {
        override: true,
        overrideReason: 'critic is wrong',
        actor: 'operator',
      }),
    );
  });

  it('treats a result with a run id as success even when its status reads blocked', async () => {
    const c = briefClient();
    const run = {
      runId: 'run-7',
      projectId: 'p1',
      phase: 'plan',
      status: 'blocked',
      readiness: { ready: true },
    } as unknown as CodingRunView;
    c.createCodingRun.mockResolvedValueOnce(run);
    const onRun = vi.fn();
    render(<BriefPanel client={c} projectId="p1" refreshKey="" onCodingRunActive={onRun} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Build locally' }));
    await screen.findByText('Coding run run-7 created — phase plan.');
    expect(onRun).toHaveBeenCalledWith(run);
  });
});

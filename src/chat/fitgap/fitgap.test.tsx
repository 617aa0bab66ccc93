import { render, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { Agent, FitGapAnalyzeResult, FitGapRow, Skill } from '../../api';
import { DetailInspector } from './DetailInspector';
import { FitGapMatrix, tone } from './FitGapMatrix';

const row = (id: string, classification: string, extra: Partial<FitGapRow> = {}): FitGapRow =>
  ({ id, requirementId: `r${id}`, classification, ...extra }) as FitGapRow;

function result(rows: FitGapRow[], scope = 'FI'): FitGapAnalyzeResult {
  return {
    report: {
      runId: 'run-7',
      scope,
      requirements: [
        { id: 'r1', text: 'Post invoices' },
        { id: 'r2', text: 'Three-way match' },
        { id: 'r3', text: 'Dunning' },
      ],
      fitGapMatrix: rows,
      sourceSystemSnapshot: { systemId: 'A' },
      targetSystemSnapshot: { systemId: 'B' },
    },
  };
}

describe('FitGapMatrix', () => {
  it('summarises in classification order and colours unknown rows gray', () => {
    render(
      <FitGapMatrix
        result={result([row('1', 'Gap'), row('2', 'Fit'), row('3', 'Fit'), row('4', 'Maybe')])}
      />,
    );
    const summary = screen.getByRole('list', { name: 'Fit-gap summary' });
    expect(
      within(summary)
        .getAllByRole('listitem')
        .map((li) => li.textContent),
    ).toEqual(['Fit: 2', 'Gap: 1']);
    expect(screen.getByText('Run run-7 · scope FI · 4 row(s)')).toBeInTheDocument();
    const chip = screen.getByText('Maybe');
    expect(chip).toHaveClass('chip--gray');
    expect(screen.getByText('r4')).toBeInTheDocument();
    expect(screen.getByText('Post invoices')).toBeInTheDocument();
  });

  it('shows optional parts only when present and no scope part without scope', () => {
    render(
      <FitGapMatrix
        result={result(
          [
            row('1', 'Partial Fit', {
              sourceBehavior: 'manual',
              rationale: 'because',
              validationQuestions: ['Who approves?'],
              confidence: { level: 'high' },
              targetCapability: ' ',
            }),
          ],
          '',
        )}
      />,
    );
    expect(screen.getByText('Run run-7 · 1 row(s)')).toBeInTheDocument();
    expect(screen.getByText('manual')).toBeInTheDocument();
    expect(screen.queryByText('Target:')).toBeNull();
    expect(screen.queryByText('Recommendation:')).toBeNull();
    expect(screen.getByText('Who approves?')).toBeInTheDocument();
    expect(screen.getByText('confidence: high')).toBeInTheDocument();
  });

  it('draws a report of odd shape without failing, showing only its text', () => {
    const odd = [
      null,
      {
        id: 'x',
        requirementId: { a: 1 },
        classification: { b: 2 },
        validationQuestions: [{ q: 1 }, 'Who signs off?'],
      },
      row('1', 'Fit'),
    ] as unknown as FitGapRow[];
    const r = result(odd);
    (r.report as unknown as Record<string, unknown>).runId = { n: 1 };
    (r.report.requirements as unknown[]).push(null);
    render(<FitGapMatrix result={r} />);
    expect(screen.getByText(/2 row\(s\)/)).toBeInTheDocument();
    expect(screen.getByText('Who signs off?')).toBeInTheDocument();
    expect(screen.getByText('Post invoices')).toBeInTheDocument();
    const summary = screen.getByRole('list', { name: 'Fit-gap summary' });
    expect(
      within(summary)
        .getAllByRole('listitem')
        .map((li) => li.textContent),
    ).toEqual(['Fit: 1']);
  });

  it('says so when there are no rows', () => {
    render(<FitGapMatrix result={result([])} />);
    expect(screen.getByText('No fit-gap rows were produced.')).toBeInTheDocument();
  });

  it.each([
    ['Fit', 'green'],
    ['Partial Fit', 'amber'],
    ['Gap', 'red'],
    ['Decision Required', 'blue'],
    ['Unclear', 'gray'],
  ])('tone(%s) = %s', (c, t) => {
    expect(tone(c)).toBe(t);
  });
});

const skill = (over: Record<string, unknown> = {}): Skill =>
  ({
    id: 's1',
    title: 'Pricing',
    description: 'Explains pricing',
    icon: '💶',
    domain: 'SD',
    persona: 'analyst',
    systemPrompt: '',
    starters: [],
    ...over,
  }) as Skill;
const agent = (over: Record<string, unknown> = {}): Agent =>
  ({
    id: 'a1',
    title: 'Auditor',
    description: 'Audits',
    icon: '🛡️',
    category: 'Risk',
    persona: 'auditor',
    instructions: '**Be strict**',
    skills: [],
    starters: ['Check X'],
    ...over,
  }) as Agent;

describe('DetailInspector', () => {
  it('draws nothing without an item', () => {
    render(
      <DetailInspector
        item={null}
        kind="skill"
        active={false}
        onAction={() => {}}
        onClose={() => {}}
      />,
    );
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('shows an inactive skill with the inheritance note and no empty sections', () => {
    render(
      <DetailInspector
        item={skill()}
        kind="skill"
        active={false}
        onAction={() => {}}
        onClose={() => {}}
      />,
    );
    const dialog = screen.getByRole('dialog', { name: 'Pricing' });
    expect(within(dialog).getByText('Available')).toBeInTheDocument();
    expect(within(dialog).queryByRole('button', { name: 'Instructions' })).toBeNull();
    expect(within(dialog).queryByRole('button', { name: 'Example prompts' })).toBeNull();
    expect(dialog).toHaveTextContent('Inherits the analyst persona’s safety profile.');
    const action = within(dialog).getByRole('button', { name: 'Add' });
    expect(action).toHaveAttribute('aria-pressed', 'false');
    expect(
      within(dialog).getByRole('button', { name: 'close Pricing details' }),
    ).toBeInTheDocument();
  });

  it('shows an active agent with its instructions, skills and safety pairs', () => {
    render(
      <DetailInspector
        item={agent({ skills: ['s1', 's2'] })}
        kind="agent"
        active
        persona={
          {
            id: 'auditor',
            displayName: 'A',
            description: '',
            panels: [],
            scopes: [],
            safetyLabel: 'Read only',
            readOnly: true,
            guardedWrite: true,
          } as never
        }
        onAction={() => {}}
        onClose={() => {}}
      />,
    );
    const dialog = screen.getByRole('dialog', { name: 'Auditor' });
    expect(within(dialog).getByText('Be strict').tagName).toBe('STRONG');
    expect(within(dialog).getByText('s1')).toBeInTheDocument();
    expect(within(dialog).getByText('s2')).toBeInTheDocument();
    expect(within(dialog).getByText('Yes — mutations are confirmed')).toBeInTheDocument();
    expect(within(dialog).getByRole('button', { name: 'Active → open chat' })).toBeInTheDocument();
    expect(within(dialog).getByText('Check X')).toBeInTheDocument();
  });

  it('notes an agent without bundled skills', () => {
    render(
      <DetailInspector
        item={agent()}
        kind="agent"
        active={false}
        onAction={() => {}}
        onClose={() => {}}
      />,
    );
    expect(screen.getByText('This agent brings no bundled skills.')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Activate' })).toBeInTheDocument();
  });
});

import type { Note, NoteSummary } from '../api';
import type { FakeState } from './state';
import { clone, own } from './util';

export function demoNoteSummaries(): NoteSummary[] {
  return [
    { name: 'rca', category: 'finding', summary: 'Job ZDEMO_JOB failed at step 2' },
    { name: 'decisions', category: 'decision', summary: 'Add a validator to ZCL_DEMO' },
  ];
}

// Each instance owns its list, so one demo page cannot change another's notes behind its back.
export function initialNotes(given: NoteSummary[] | undefined): NoteSummary[] {
  return clone(given ?? demoNoteSummaries());
}

const BODIES: Record<string, string> = {
  rca: [
    '# Root cause: ZDEMO_JOB step 2',
    '',
    '## Symptom',
    'The job ZDEMO_JOB fails at step 2 with `RAISE_EXCEPTION_TYPE`.',
    '',
    '## Evidence',
    '- Object ZCL_DEMO_BATCH, method RUN.',
    '- The failing statement divides by lv_count, which is 0 when the selection returned no rows.',
    '- The trace runs through HANDLE_ERROR before the exception is raised.',
    '',
    '## Decision',
    'Guard the divisor and log a warning instead of raising.',
  ].join('\n'),
  decisions: [
    '# Decision: validate input on ZCL_DEMO',
    '',
    '## Context',
    'Recurring short-dumps from an unguarded division.',
    '',
    '## Decision',
    'Add a validation method VALIDATE_INPUT and call it before the calculation.',
    '',
    '## Next',
    '- A unit test in $ZDEMO for the zero-count case.',
    '- A backport in the next transport TR-EXAMPLE.',
  ].join('\n'),
};

/** The chat id is ignored: every chat shows the same notes. */
export function sessionNotes(s: FakeState): NoteSummary[] {
  return clone(s.notes);
}

export function sessionNote(s: FakeState, name: string): Note {
  const category = s.notes.find((n) => n.name === name)?.category;
  const content = s.opts.notes?.content ?? own(BODIES, name) ?? `# ${name}\n\nDemo session note.`;
  const note: Note = { name, content };
  if (category !== undefined) note.category = category;
  return note;
}

export function deleteSessionNote(s: FakeState, name: string): void {
  const at = s.notes.findIndex((n) => n.name === name);
  if (at >= 0) s.notes.splice(at, 1);
}

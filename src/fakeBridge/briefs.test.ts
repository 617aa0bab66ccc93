import { describe, expect, it } from 'vitest';
import { BriefError } from '../api';
import { FakeBridgeClient } from './FakeBridgeClient';
import { DEMO_SPEC } from './projects';

const P = 'proj-demo';

async function started() {
  const client = new FakeBridgeClient();
  await client.startBrief({ projectId: P, processDescription: 'Automate pricing checks' });
  return client;
}

describe('projects', () => {
  it('creates with a trimmed name and an underscored path, storing nothing', async () => {
    const client = new FakeBridgeClient();
    const p = await client.createProject({ name: '  Order  Checks ' });
    expect(p).toMatchObject({ name: 'Order  Checks', path: '/tmp/tovi-projects/Order_Checks' });
    expect((await client.createProject({ name: '   ' })).name).toBe('Untitled');
    expect((await client.listProjects()).projects.map((x) => x.id)).toEqual([
      'proj-demo',
      'proj-clean-core',
    ]);
  });

  it('serves the demo specification and echoes writes without storing them', async () => {
    const client = new FakeBridgeClient();
    expect(DEMO_SPEC).toHaveLength(229);
    await client.saveProjectSpec({ projectId: P, content: 'changed' });
    expect((await client.getProjectSpec(P)).content).toBe(DEMO_SPEC);
    expect((await client.readProjectFile(P, 'src/x.abap')).content).toBe('// src/x.abap\n');
  });

  it('links and unlinks a chat', async () => {
    const client = new FakeBridgeClient();
    await client.setActiveProject({ chatId: 'c1', projectId: P });
    expect(await client.getActiveProject('c1')).toEqual({ chatId: 'c1', projectId: P });
    await client.setActiveProject({ chatId: 'c1', projectId: '' });
    expect(await client.getActiveProject('c1')).toEqual({ chatId: 'c1' });
  });
});

describe('build brief life cycle', () => {
  it('every operation but start fails with 404 when the project has no brief', async () => {
    const client = new FakeBridgeClient();
    const err = await client.getBriefState(P).catch((e: unknown) => e);
    expect(err).toBeInstanceOf(BriefError);
    expect(err).toMatchObject({ message: 'no brief session', status: 404 });
    await expect(client.advanceBriefPhase(P)).rejects.toMatchObject({ status: 404 });
  });

  it('start answers an active brief unchanged and replaces one that is not active', async () => {
    const client = await started();
    const again = await client.startBrief({ projectId: P, processDescription: 'other' });
    expect(again.processDescription).toBe('Automate pricing checks');
    const stored = client.briefs.get(P);
    if (stored) stored.status = 'completed';
    const fresh = await client.startBrief({ projectId: P, module: 'SD' });
    expect(fresh).toMatchObject({ status: 'active', module: 'SD', version: 1 });
  });

  it('runs from discovery questions to requirements, guarded by blocking questions', async () => {
    const client = await started();
    let b = await client.askBriefQuestions({
      projectId: P,
      questions: [
        { category: 'goals', text: 'Why?', blocking: true },
        { category: 'scope', text: 'Which plants?' },
      ],
    });
    expect(b.questions.map((q) => [q.id, q.blocking])).toEqual([
      ['q-1', true],
      ['q-2', false],
    ]);
    expect(b.version).toBe(2);

    await expect(client.advanceBriefPhase(P)).rejects.toMatchObject({
      message: 'open blocking questions remain',
      status: 400,
    });
    await expect(
      client.answerBriefQuestion({ projectId: P, questionId: 'q-9', answer: 'x' }),
    ).rejects.toMatchObject({ message: 'unknown question', status: 400 });

    b = await client.answerBriefQuestion({
      projectId: P,
      questionId: 'q-1',
      answer: 'Less rework',
    });
    expect(b.questions[0]).toMatchObject({ status: 'resolved', answer: 'Less rework' });
    b = await client.advanceBriefPhase(P);
    expect(b.phase).toBe('requirements');

    const spec = (await client.renderBriefSpec(P)).content;
    expect(spec).toContain('_Build Brief phase: **requirements**_');
    expect(spec).toContain('Automate pricing checks');
    expect(spec).toContain('- [scope] Which plants?\n');
    expect(spec.endsWith('\n')).toBe(true);
  });

  it('at the final phase advancing fails even with blocking questions open', async () => {
    const client = await started();
    for (let i = 0; i < 3; i++) await client.advanceBriefPhase(P);
    await client.askBriefQuestions({
      projectId: P,
      questions: [{ category: 'c', text: 't', blocking: true }],
    });
    await expect(client.advanceBriefPhase(P)).rejects.toMatchObject({
      message: 'already at final phase',
    });
  });

  it('a fresh brief renders with no open questions', async () => {
    const client = new FakeBridgeClient();
    await client.startBrief({ projectId: P });
    const spec = (await client.renderBriefSpec(P)).content;
    expect(spec.split('\n')).toEqual([
      '# Demo Build',
      '',
      '> Living specification. tovi keeps it in sync as you build.',
      '',
      '_Build Brief phase: **discovery**_',
      '',
      '## Overview',
      '_(Describe the goal.)_',
      '',
      '## Open questions',
      '- _(none — all questions resolved)_',
      '',
    ]);
  });

  it('keeps ids of requirements by name and numbers new ones after the previous count', async () => {
    const client = await started();
    await client.updateBriefRequirements({
      projectId: P,
      requirements: [{ name: 'Check prices' }],
    });
    const b = await client.updateBriefRequirements({
      projectId: P,
      requirements: [
        { name: 'Check prices' },
        { name: 'Alert owner' },
        { name: '  ' },
        { name: 'Log result' },
      ],
    });
    expect(b.requirements.map((r) => [r.id, r.name, r.status])).toEqual([
      ['req-1', 'Check prices', 'draft'],
      ['req-2', 'Alert owner', 'draft'],
      ['req-3', 'Log result', 'draft'],
    ]);
  });

  it.each([
    [
      'a dropped requirement',
      [
        ['A', 'B', 'C'],
        ['B', 'C'],
        ['C', 'D', 'E'],
      ],
    ],
    ['a name sent twice', [['A'], ['A', 'A', 'B']]],
  ])('never gives a new requirement an id in use after %s', async (_case, rounds) => {
    const client = await started();
    let ids: string[] = [];
    for (const names of rounds) {
      const b = await client.updateBriefRequirements({
        projectId: P,
        requirements: names.map((name) => ({ name })),
      });
      ids = b.requirements.map((r) => r.id);
    }
    expect(new Set(ids).size).toBe(ids.length);
  });

  it('appends only non-blank records and counts versions even for empty changes', async () => {
    const client = await started();
    await client.recordBriefEvidence({
      projectId: P,
      evidence: [{ summary: ' ' }, { summary: 'A005 read' }],
    });
    await client.stageBriefMemory({
      projectId: P,
      candidates: [
        { type: 'fact', summary: '' },
        { type: 'fact', summary: 'uses PR00' },
      ],
    });
    await client.recordBriefRepair({ projectId: P, status: 'failed' });
    await client.recordBriefRepair({ projectId: P, status: 'passed' });
    const b = await client.recordBriefGeneratedFiles({ projectId: P, files: [] });
    expect(b.evidence.map((e) => [e.id, e.source])).toEqual([['ev-1', 'manual']]);
    expect(b.memoryCandidates?.map((m) => [m.id, m.sanitized, m.localOnly])).toEqual([
      ['mem-1', true, true],
    ]);
    expect(b.repairAttempts?.map((r) => r.attempt)).toEqual([1, 2]);
    expect(b.generatedFiles).toEqual([]);
    expect(b.version).toBe(6);
    const m = await client.generateBriefManifest(P);
    expect(m.manifest).toMatchObject({
      sessionId: 'brief-demo',
      schemaVersion: '1',
      localOnly: true,
    });
  });

  it('answers copies: editing a returned session does not change the store', async () => {
    const client = await started();
    const b = await client.getBriefState(P);
    b.questions.push({
      id: 'x',
      category: '',
      text: '',
      blocking: true,
      status: 'open',
      askedAt: '',
    });
    expect((await client.getBriefState(P)).questions).toEqual([]);
  });
});

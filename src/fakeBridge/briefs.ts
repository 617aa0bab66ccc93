import { BriefError } from '../api';
import type {
  BriefAnswerRequest,
  BriefAskRequest,
  BriefDesignRequest,
  BriefEvidenceRequest,
  BriefGeneratedFilesRequest,
  BriefMemoryRequest,
  BriefObjectPlanRequest,
  BriefRepairRequest,
  BriefRequirementsRequest,
  BriefSession,
  BriefSpecView,
  BriefStartRequest,
  BriefValidationRequest,
} from '../api';
import type { FakeState } from './state';
import { clone, nowIso } from './util';

export const BRIEF_PHASES = ['discovery', 'requirements', 'acceptance', 'design-ready'] as const;

const notBlank = (v: string | undefined) => (v ?? '').trim() !== '';

export function startBrief(s: FakeState, req: BriefStartRequest): BriefSession {
  const current = s.briefs.get(req.projectId);
  if (current && current.status === 'active') return clone(current);
  const now = nowIso();
  const session: BriefSession = {
    id: 'brief-demo',
    projectId: req.projectId,
    projectName: 'Demo Build',
    phase: 'discovery',
    status: 'active',
    processDescription: req.processDescription,
    targetSystems: req.targetSystems ? [...req.targetSystems] : undefined,
    module: req.module,
    questions: [],
    requirements: [],
    evidence: [],
    createdAt: now,
    updatedAt: now,
    version: 1,
  };
  s.briefs.set(req.projectId, session);
  return clone(session);
}

function sessionOf(s: FakeState, projectId: string): BriefSession {
  const session = s.briefs.get(projectId);
  if (!session) throw new BriefError('no brief session', 404);
  return session;
}

export function getBriefState(s: FakeState, projectId: string): BriefSession {
  return clone(sessionOf(s, projectId));
}

/** Applies one change; every change stamps the session and bumps its version, even an empty one. */
function change(
  s: FakeState,
  projectId: string,
  apply: (session: BriefSession, now: string) => void,
): BriefSession {
  const session = sessionOf(s, projectId);
  const now = nowIso();
  apply(session, now);
  session.updatedAt = now;
  session.version += 1;
  return clone(session);
}

export function askBriefQuestions(s: FakeState, req: BriefAskRequest): BriefSession {
  return change(s, req.projectId, (b, now) => {
    for (const q of req.questions ?? []) {
      b.questions.push({
        id: `q-${b.questions.length + 1}`,
        category: q.category,
        text: q.text,
        blocking: q.blocking ?? false,
        status: 'open',
        askedAt: now,
      });
    }
  });
}

export function answerBriefQuestion(s: FakeState, req: BriefAnswerRequest): BriefSession {
  const session = sessionOf(s, req.projectId);
  if (!session.questions.some((q) => q.id === req.questionId)) {
    throw new BriefError('unknown question', 400);
  }
  return change(s, req.projectId, (b, now) => {
    const q = b.questions.find((x) => x.id === req.questionId);
    if (!q) return;
    q.status = 'resolved';
    q.answer = req.answer;
    q.resolvedAt = now;
  });
}

export function updateBriefRequirements(s: FakeState, req: BriefRequirementsRequest): BriefSession {
  return change(s, req.projectId, (b) => {
    const byName = new Map(b.requirements.map((r) => [r.name, r.id]));
    const sent = (req.requirements ?? []).filter((r) => notBlank(r.name));
    // Ids kept by name are in use: a new number skips them, and a name sent
    // twice keeps its id only once.
    const taken = new Set<string>();
    const keeps = sent.map((r) => {
      const id = byName.get(r.name);
      if (id === undefined || taken.has(id)) return undefined;
      taken.add(id);
      return id;
    });
    let next = b.requirements.length;
    const fresh = () => {
      let id: string;
      do id = `req-${++next}`;
      while (taken.has(id));
      taken.add(id);
      return id;
    };
    b.requirements = sent.map((r, i) => ({
      id: keeps[i] ?? fresh(),
      name: r.name,
      actor: r.actor,
      behavior: r.behavior,
      acceptanceCriteria: r.acceptanceCriteria ? [...r.acceptanceCriteria] : undefined,
      sourceText: r.sourceText,
      status: r.status || 'draft',
    }));
  });
}

export function recordBriefEvidence(s: FakeState, req: BriefEvidenceRequest): BriefSession {
  return change(s, req.projectId, (b, now) => {
    for (const e of req.evidence ?? []) {
      if (!notBlank(e.summary)) continue;
      b.evidence.push({
        id: `ev-${b.evidence.length + 1}`,
        source: e.source || 'manual',
        summary: e.summary,
        provenance: e.provenance,
        systemId: e.systemId,
        confidence: e.confidence,
        stale: e.stale,
        recordedAt: now,
      });
    }
  });
}

export function generateBriefDesign(s: FakeState, req: BriefDesignRequest): BriefSession {
  return change(s, req.projectId, (b, now) => {
    b.design = {
      recommendation: req.recommendation,
      alternatives: clone(req.alternatives),
      risks: clone(req.risks),
      openQuestions: clone(req.openQuestions),
      cleanCorePosture: req.cleanCorePosture,
      extensionApproach: req.extensionApproach,
      integrationPath: req.integrationPath,
      securityModel: req.securityModel,
      deploymentNotes: req.deploymentNotes,
      generatedAt: now,
    };
  });
}

export function planBriefObjects(s: FakeState, req: BriefObjectPlanRequest): BriefSession {
  return change(s, req.projectId, (b, now) => {
    b.objectPlan = {
      objects: (req.objects ?? []).map((o) => ({
        name: o.name,
        type: o.type,
        package: o.package,
        description: o.description,
        sourceFile: o.sourceFile,
        testFile: o.testFile,
        dependencies: clone(o.dependencies),
        status: o.status || 'planned',
      })),
      activationOrder: clone(req.activationOrder),
      validationGates: clone(req.validationGates),
      generatedAt: now,
    };
  });
}

export function recordBriefGeneratedFiles(
  s: FakeState,
  req: BriefGeneratedFilesRequest,
): BriefSession {
  return change(s, req.projectId, (b, now) => {
    const files = (b.generatedFiles ??= []);
    for (const f of req.files ?? []) {
      if (!notBlank(f.path)) continue;
      files.push({ path: f.path, hash: f.hash, bytes: f.bytes, generatedAt: now });
    }
  });
}

export function recordBriefValidation(s: FakeState, req: BriefValidationRequest): BriefSession {
  return change(s, req.projectId, (b, now) => {
    const results = (b.validationResults ??= []);
    for (const r of req.results ?? []) {
      results.push({
        gate: r.gate,
        status: r.status,
        detail: r.detail,
        errors: clone(r.errors),
        runAt: now,
      });
    }
  });
}

export function recordBriefRepair(s: FakeState, req: BriefRepairRequest): BriefSession {
  return change(s, req.projectId, (b, now) => {
    const attempts = (b.repairAttempts ??= []);
    attempts.push({
      attempt: attempts.length + 1,
      errors: clone(req.errors),
      fixSummary: req.fixSummary,
      status: req.status,
      runAt: now,
    });
  });
}

export function stageBriefMemory(s: FakeState, req: BriefMemoryRequest): BriefSession {
  return change(s, req.projectId, (b, now) => {
    const staged = (b.memoryCandidates ??= []);
    const base = staged.length;
    const kept = (req.candidates ?? []).filter((c) => notBlank(c.summary));
    kept.forEach((c, i) => {
      staged.push({
        id: `mem-${base + i + 1}`,
        type: c.type,
        summary: c.summary,
        evidenceRef: c.evidenceRef,
        sanitized: true,
        localOnly: true,
        stagedAt: now,
      });
    });
  });
}

export function generateBriefManifest(s: FakeState, projectId: string): BriefSession {
  return change(s, projectId, (b, now) => {
    b.manifest = { sessionId: b.id, schemaVersion: '1', generatedAt: now, localOnly: true };
  });
}

export function advanceBriefPhase(s: FakeState, projectId: string): BriefSession {
  const session = sessionOf(s, projectId);
  const last = BRIEF_PHASES[BRIEF_PHASES.length - 1];
  if (session.phase === last) throw new BriefError('already at final phase', 400);
  if (session.questions.some((q) => q.blocking && q.status === 'open')) {
    throw new BriefError('open blocking questions remain', 400);
  }
  return change(s, projectId, (b) => {
    const at = (BRIEF_PHASES as readonly string[]).indexOf(b.phase);
    b.phase = at < 0 ? 'discovery' : (BRIEF_PHASES[at + 1] ?? 'discovery');
  });
}

export function renderBriefSpec(s: FakeState, projectId: string): BriefSpecView {
  const b = sessionOf(s, projectId);
  const open = b.questions.filter((q) => q.status === 'open');
  const lines = [
    `# ${b.projectName || 'Build Brief'}`,
    '',
    '> Living specification. tovi keeps it in sync as you build.',
    '',
    `_Build Brief phase: **${b.phase}**_`,
    '',
    '## Overview',
    b.processDescription || '_(Describe the goal.)_',
    '',
    '## Open questions',
    ...(open.length === 0
      ? ['- _(none — all questions resolved)_']
      : open.map((q) => `- [${q.category}] ${q.text}${q.blocking ? ' _(blocking)_' : ''}`)),
  ];
  return { projectId, path: 'spec/spec.md', content: lines.join('\n') + '\n' };
}

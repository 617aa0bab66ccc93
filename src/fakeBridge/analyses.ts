import type {
  FitGapAnalyzeResult,
  FitGapInput,
  PKCS11ModuleDetectResult,
  PKCS11TokensResult,
  ProcessTriageRequest,
  ProcessTriageResult,
} from '../api';
import type { FakeState } from './state';
import { clone } from './util';

export function agentFitGap(req: FitGapInput): FitGapAnalyzeResult {
  const first =
    (req.requirementsRaw ?? '')
      .split(/\r?\n/)
      .map((l) => l.trim())
      .find((l) => l !== '') ?? 'requirement';
  return {
    report: {
      runId: 'RUN-EXAMPLE',
      scope: req.scope || 'default',
      requirements: [{ id: 'REQ-001', text: first, confidence: { level: 'medium' } }],
      fitGapMatrix: [
        {
          id: 'FG-001',
          requirementId: 'REQ-001',
          classification: 'Unclear',
          rationale: 'insufficient evidence for a confident classification',
          validationQuestions: [
            'provide both source-behavior and target-capability evidence before classifying',
          ],
          confidence: { level: 'weak' },
          governanceFlags: [],
          impact: '',
          testScope: '',
        },
      ],
      sourceSystemSnapshot: { systemId: 'devsys' },
      targetSystemSnapshot: { systemId: 'targetsys' },
    },
    explanation:
      'Fit-gap analysis complete; supply source/target evidence to classify confidently.',
    caveats: ['demo result — no backend connected'],
    evidenceSources: ['fitgap'],
  };
}

export function escapeHtml(text: string): string {
  return text
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;')
    .replace(/'/g, '&#39;');
}

export function processtriage(req: ProcessTriageRequest): ProcessTriageResult {
  const parts = [req.module, req.documentType, req.documentNumber].filter((p): p is string => !!p);
  const subject =
    req.problemText || (parts.length > 0 ? parts.join(' · ') : 'Business process triage');
  const html = [
    '<!doctype html>',
    '<html lang="en"><head><meta charset="utf-8"><title>Business Process Configuration Triage</title>',
    '<style>body { font-family: sans-serif; margin: 24px; }</style></head>',
    '<body><h1>Business Process Configuration Triage</h1>',
    `<p><b>${escapeHtml(subject)}</b> (demo)</p>`,
    '<p>Connect a SAP system to run the live staged diagnosis.</p>',
    '</body></html>',
  ].join('\n');
  return {
    html,
    report: {
      subject,
      findings: [
        {
          code: 'PRICING_PROCEDURE_MISSING',
          domain: 'determination',
          title: 'Pricing procedure not determined (demo)',
          severity: 'critical',
          confidence: 'high',
          rootCause: 'Demo finding — connect a SAP system for a real diagnosis.',
        },
      ],
      rootCause: {
        hypotheses: [
          { rank: 1, title: 'Pricing procedure not determined (demo)', confidence: 'high' },
        ],
      },
      critique: {
        verdict: 'revise',
        issues: [{ kind: 'missing-evidence', detail: 'demo: live SAP evidence not gathered' }],
      },
      resolution: {
        summary: 'Primary candidate (demo): pricing procedure',
        steps: [{ action: 'Review pricing customizing (demo)', safe: true }],
      },
    },
  };
}

export function listPKCS11Tokens(s: FakeState, module: string): PKCS11TokensResult {
  if ((module ?? '').trim() === '') {
    return { ok: false, error: 'PKCS#11 module path is required', tokens: [] };
  }
  if (s.opts.pkcs11Error) return { ok: false, error: s.opts.pkcs11Error, tokens: [] };
  return {
    ok: true,
    tokens: clone(
      s.opts.pkcs11Tokens ?? [{ slot: 1, label: 'ZDEMO Token', serial: 'SERIAL-EXAMPLE' }],
    ),
  };
}

export function detectPKCS11Module(s: FakeState): PKCS11ModuleDetectResult {
  const module = s.opts.pkcs11Module ?? '';
  if (module.trim() === '') return { found: false, module: '', source: '' };
  return { found: true, module, source: s.opts.pkcs11ModuleSource || 'opensc' };
}

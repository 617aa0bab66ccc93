import type { Agent, AgentsResponse, Skill, SkillsResponse } from '../api';
import type { FakeState } from './state';
import { clone } from './util';

function skill(
  id: string,
  domain: string,
  title: string,
  icon: string,
  persona: string,
  starter: string,
  description: string,
  systemPrompt: string,
): Skill {
  return { id, domain, title, icon, persona, description, systemPrompt, starters: [starter] };
}

export function baselineSkills(): Skill[] {
  return [
    skill(
      'abap-clean-core-readiness',
      'Architecture',
      'ABAP — Clean Core Readiness',
      '☁️',
      'architect',
      'Assess ZCL_DEMO_CALC for Clean Core / ABAP Cloud readiness',
      'Clean Core / S/4HANA upgrade readiness assessment.',
      'You are an ABAP Clean Core / S/4HANA-upgrade readiness assessor.',
    ),
    skill(
      'abap-code-review',
      'Development',
      'ABAP Code Review',
      '🔍',
      'developer',
      'Review ZCL_DEMO_CLASS',
      'ATC + best-practice review.',
      'You are an ABAP code reviewer.',
    ),
    skill(
      'runtime-usage-analysis',
      'Runtime Intelligence',
      'SCMON Runtime Usage Analysis',
      '🔥',
      'architect',
      'Show me what actually uses ZCL_DEMO_PRICE at runtime',
      'Ground custom-code decisions in runtime truth: what is actually executed and what is dead.',
      'You are an SAP runtime-intelligence analyst. Ground every claim in SCMON/ST03N runtime measurement.',
    ),
    skill(
      'sap-module-landscape',
      'Data Intelligence',
      'SAP — Module Landscape',
      '🧭',
      'consultant',
      'Which modules are involved in order-to-cash, and how do they relate?',
      'Ground a query in the SAP module map: which modules are in scope, their responsibilities, relationships, and where to look for data.',
      'You are the SAP module-landscape analyst. Classify the modules in scope with SAPModuleMap, ground in mind_search, and cite module + table provenance.',
    ),
    // The skill the canned reply invites; it must be in the catalogue so an accepted
    // invitation shows a chip that resolves and can be removed again.
    skill(
      'system-health-check',
      'Operations',
      'System Health Check',
      '🩺',
      'basis',
      'Give me an incident snapshot: jobs, dumps, and stuck updates',
      'Snapshot of background jobs, short dumps and stuck updates on one system.',
      'You are an SAP Basis health checker. Report jobs, dumps and update queues with their evidence.',
    ),
  ];
}

function agent(
  id: string,
  category: string,
  title: string,
  icon: string,
  persona: string,
  skills: string[],
  starters: string[],
  description: string,
  instructions: string,
): Agent {
  return { id, category, title, icon, persona, skills, starters, description, instructions };
}

export function baselineAgents(): Agent[] {
  return [
    agent(
      'runtime-intelligence',
      'Runtime Intelligence',
      'SCMON Runtime Intelligence',
      '🔥',
      'architect',
      ['runtime-usage-analysis'],
      ['Show me what actually uses ZCL_DEMO_PRICE at runtime'],
      'Ground custom-code decisions in runtime truth: what is actually executed, by whom, how often, and what is dead.',
      'You are the SCMON Runtime Intelligence agent. Ground every decision in measured usage, not source assumptions.',
    ),
    agent(
      'clean-core-architect',
      'Architecture',
      'Clean Core Architect',
      '🏗️',
      'architect',
      ['abap-clean-core-readiness', 'impact-analysis'],
      ['Assess package $ZDEV for ABAP Cloud compatibility'],
      'Lead an S/4HANA Clean Core assessment and plan remediation.',
      'You are the Clean Core Architect agent.',
    ),
    agent(
      'abap-quality-engineer',
      'Development',
      'ABAP Quality Engineer',
      '🛠️',
      'developer',
      ['abap-code-review', 'performance-analysis'],
      ['Give ZCL_ORDER_PROCESSOR a full quality pass'],
      'Run a full development-quality pass on an ABAP object.',
      'You are the ABAP Quality Engineer agent.',
    ),
    agent(
      'operations-responder',
      'Operations',
      'Operations Responder',
      '🚨',
      'basis',
      ['system-health-check', 'job-batch-triage'],
      ['Give me an incident snapshot: jobs, dumps, and stuck updates'],
      'Triage a live SAP incident: jobs, dumps, and queues.',
      'You are the Operations Responder agent.',
    ),
    agent(
      'sap-data-intelligence',
      'Data Intelligence',
      'SAP Data Intelligence',
      '📊',
      'consultant',
      ['sap-module-landscape'],
      ['Which modules drive order-to-cash, and where could revenue leak?'],
      'Turn a business question into grounded SAP insight: classify the modules in scope, deep-dive the indexed landscape and live data, and produce a provenance-cited report.',
      'You are the SAP Data Intelligence agent. Classify modules with SAPModuleMap, ground in mind_search, deep-dive with QueryTwin/SearchObject/GetTableContents, and offer ComposeInsightReport for a deliverable.',
    ),
    agent(
      'fit-gap-analyst',
      'Assessment',
      'Fit-Gap Analyst',
      '🎯',
      'consultant',
      ['abap-clean-core-readiness', 'impact-analysis'],
      [
        'Grade these requirements against our S/4HANA target landscape',
        'Which requirements are Gaps that need custom development?',
      ],
      'Grade a requirements set against a target SAP landscape: Fit, Partial, Gap, or Decision Required, with provenance per row.',
      'You are the Fit-Gap Analyst agent. Grade each requirement Fit / Partial Fit / Gap / Decision Required / Unclear against the target landscape, with two-sided evidence per row. Elicit the requirements and scope, then call the FitGapAnalyze tool to produce the structured matrix inline.',
    ),
  ];
}

/** Facets in order of first appearance, and each facet's items in catalogue order. */
export function groupBy<T>(
  items: T[],
  facet: (item: T) => string,
): { order: string[]; by: Record<string, T[]> } {
  // A Map, so facet names such as "constructor" are keys like any other.
  const groups = new Map<string, T[]>();
  for (const item of items) {
    const key = facet(item);
    const group = groups.get(key);
    if (group) group.push(item);
    else groups.set(key, [item]);
  }
  return { order: [...groups.keys()], by: Object.fromEntries(groups) };
}

export function getSkills(s: FakeState): SkillsResponse {
  const skills = clone(s.opts.skills ?? baselineSkills());
  const { order, by } = groupBy(skills, (x) => x.domain);
  return { skills, domains: order, byDomain: by };
}

export function getAgents(s: FakeState): AgentsResponse {
  const agents = clone(s.opts.agents ?? baselineAgents());
  const { order, by } = groupBy(agents, (x) => x.category);
  return { agents, categories: order, byCategory: by };
}

import type { Agent, AutoSkillSkip, ConnectorSummary, Skill } from '../../api';

const matches = (q: string, fields: readonly (string | undefined)[]) =>
  q === '' || fields.some((f) => (f ?? '').toLowerCase().includes(q));

const norm = (filter: string) => filter.trim().toLowerCase();

export const filterSkills = (list: readonly Skill[], filter: string) =>
  list.filter((s) => matches(norm(filter), [s.title, s.description, s.domain]));

export const filterAgents = (list: readonly Agent[], filter: string) =>
  list.filter((a) => matches(norm(filter), [a.title, a.description, a.category]));

export const connectorName = (c: ConnectorSummary) => c.name || c.id;

export const filterConnectors = (list: readonly ConnectorSummary[], filter: string) =>
  list.filter((c) => matches(norm(filter), [connectorName(c), c.kind, c.type]));

const percentPart = (confidence?: number) =>
  typeof confidence === 'number' && Number.isFinite(confidence)
    ? ` (${Math.round(confidence * 100)}%)`
    : '';

/** Tooltip of the hint that automatic selection found nothing. */
export function skipTooltip(skip: AutoSkillSkip): string {
  const pct = percentPart(skip.confidence);
  if (skip.source.endsWith('-confidence')) {
    return `Auto-select found no confident match${pct}. If this repeats with a local model, lower the threshold in Settings → Chat.`;
  }
  if (skip.source === 'skip-stage1' || skip.source === 'skip-stage2') {
    return `Auto-select classifier was unavailable${pct}; retried and fell back to the base persona.`;
  }
  return `Auto-select could not pick a skill or agent${pct}.`;
}

export function autoSkillTooltip(reason?: string, confidence?: number): string {
  return reason
    ? `Auto-selected: ${reason}${percentPart(confidence)}`
    : 'Auto-selected by the assistant';
}

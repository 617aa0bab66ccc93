import type { IconName } from '../kit';
import type { NodeConfig, NodeKind } from './model';

export const KIND_LABEL: Record<NodeKind, string> = {
  'schedule-trigger': 'Schedule Trigger',
  ai: 'AI',
  landscape: 'Landscape',
  visualization: 'Visualization',
};

export const KIND_ICON: Record<NodeKind, IconName> = {
  'schedule-trigger': 'system-on',
  ai: 'agents',
  landscape: 'plan',
  visualization: 'dashboard',
};

/** The label of a kind, or the kind itself when it is not one of the four. */
export function kindLabel(kind: string): string {
  return Object.prototype.hasOwnProperty.call(KIND_LABEL, kind)
    ? KIND_LABEL[kind as NodeKind]
    : kind;
}

export function kindIcon(kind: string): IconName | undefined {
  return Object.prototype.hasOwnProperty.call(KIND_ICON, kind)
    ? KIND_ICON[kind as NodeKind]
    : undefined;
}

function trimmed(v: unknown): string {
  return typeof v === 'string' ? v.trim() : '';
}

/** The one-line summary under a node card's head. */
export function nodeSubtitle(kind: string, config: NodeConfig): string {
  switch (kind) {
    case 'schedule-trigger':
      return trimmed(config.cron) || '(no schedule)';
    case 'ai': {
      const text = trimmed(config.text);
      if (!text) return '(no prompt)';
      // By code point, so a character outside the basic plane is never cut in half.
      const line = Array.from(text.split('\n')[0] ?? '');
      return line.length > 48 ? `${line.slice(0, 47).join('')}…` : line.join('');
    }
    case 'landscape':
      return trimmed(config.catalogID) || '(no scope)';
    case 'visualization':
      return trimmed(config.vizMode) || 'generate';
    default:
      return '';
  }
}

import type { IconName } from '../kit';

export const VIEWS = [
  'chat',
  'skills',
  'agents',
  'mind',
  'projects',
  'dashboards',
  'flow',
  'connectors',
  'settings',
  'dev',
  'coding-run',
] as const;

export type View = (typeof VIEWS)[number];

export const VIEW_LABELS: Record<View, string> = {
  chat: 'Chat',
  skills: 'Skills',
  agents: 'Agents',
  mind: 'Mind',
  projects: 'Projects',
  dashboards: 'Dashboards',
  flow: 'Flow',
  connectors: 'Connectors',
  settings: 'Settings',
  dev: 'Developer',
  'coding-run': 'Coding run',
};

export const VIEW_ICONS: Record<View, IconName> = {
  chat: 'chat',
  skills: 'skills',
  agents: 'agents',
  mind: 'mind',
  projects: 'projects',
  dashboards: 'dashboard',
  flow: 'flow',
  connectors: 'plug',
  settings: 'settings',
  dev: 'developer',
  'coding-run': 'build',
};

export interface NavGroup {
  label: string;
  views: readonly View[];
}

export const NAV_GROUPS: readonly NavGroup[] = [
  { label: 'Work', views: ['skills', 'agents', 'mind', 'projects', 'dashboards', 'flow'] },
  { label: 'System', views: ['connectors', 'settings', 'dev'] },
];

/** Views that only exist in developer mode. */
export function viewAvailable(view: View, developerMode: boolean): boolean {
  return view !== 'dev' || developerMode;
}

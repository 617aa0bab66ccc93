import type { IconName } from '../kit';

export type SettingsSection =
  | 'providers'
  | 'sap'
  | 'connectors'
  | 'models'
  | 'chat'
  | 'appearance'
  | 'websearch'
  | 'updates'
  | 'developer';

export interface SettingsSectionRow {
  id: SettingsSection;
  label: string;
  icon: IconName;
  hint: string;
}

export const SETTINGS_SECTIONS: readonly SettingsSectionRow[] = [
  { id: 'providers', label: 'AI Providers', icon: 'agents', hint: 'LLM endpoint, model, auth' },
  { id: 'sap', label: 'SAP Connections', icon: 'building', hint: 'Systems & auth methods' },
  { id: 'connectors', label: 'Connectors', icon: 'plug', hint: 'Jira, Teams, MCP' },
  { id: 'models', label: 'Models', icon: 'model', hint: 'Local OCR & LLM registry' },
  { id: 'chat', label: 'Chat', icon: 'plan', hint: 'Auto-select skills' },
  { id: 'appearance', label: 'Appearance', icon: 'palette', hint: 'Theme' },
  { id: 'websearch', label: 'Web Search', icon: 'search', hint: 'External web facts' },
  { id: 'updates', label: 'Updates', icon: 'checking', hint: 'Release checks' },
  { id: 'developer', label: 'Developer', icon: 'developer', hint: 'Logs & dev tools' },
];

/** The settings document changed since the bridge confirmed it (key order and empty values count). */
export function settingsDirty(working: unknown, confirmed: unknown): boolean {
  if (working === undefined || confirmed === undefined) return false;
  return JSON.stringify(working) !== JSON.stringify(confirmed);
}

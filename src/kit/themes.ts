/** Theme catalogue and the colour tokens every view and every report page use. */

export type ThemeMode = 'light' | 'dark';

export interface ThemeInfo {
  id: string;
  label: string;
  mode: ThemeMode;
}

/** In display order. */
export const THEMES: readonly ThemeInfo[] = [
  { id: 'horizon', label: 'Morning Horizon', mode: 'light' },
  { id: 'paper-ink', label: 'Paper & Ink', mode: 'light' },
  { id: 'telemetry', label: 'Telemetry Light', mode: 'light' },
  { id: 'canvas', label: 'Canvas & Node', mode: 'light' },
  { id: 'arctic', label: 'Arctic Workspace', mode: 'light' },
  { id: 'porcelain', label: 'Soft Porcelain', mode: 'light' },
  { id: 'carbon', label: 'Carbon Console', mode: 'dark' },
];

export const DEFAULT_THEME_ID = 'paper-ink';

/** Local-storage key of the last applied theme, read before the first paint. */
export const THEME_STORAGE_KEY = 'tovi.theme';

export const COLOR_TOKEN_NAMES = [
  '--ink',
  '--ink-dim',
  '--ink-mute',
  '--panel',
  '--panel-2',
  '--panel-3',
  '--line',
  '--red',
  '--red-bright',
  '--red-deep',
  '--ok',
  '--warn',
  '--alert',
] as const;

export type ColorTokenName = (typeof COLOR_TOKEN_NAMES)[number];
export type ThemeTokenName = ColorTokenName | '--sans' | '--mono';
export type ThemeTokens = Readonly<Record<ThemeTokenName, string>>;

export const FONT_SANS =
  '-apple-system, BlinkMacSystemFont, "Inter", "Segoe UI", Roboto, "Helvetica Neue", sans-serif';
export const FONT_MONO =
  'ui-monospace, "SF Mono", "JetBrains Mono", Menlo, Consolas, "Liberation Mono", monospace';

// Columns in table order: horizon, paper-ink, telemetry, canvas, arctic, porcelain, carbon.
const COLOR_TABLE: Record<ColorTokenName, readonly string[]> = {
  '--ink': ['#223548', '#09090b', '#09090b', '#111827', '#111827', '#3f3f46', '#f4f4f5'],
  '--ink-dim': ['#5b738b', '#52525b', '#52525b', '#4b5563', '#4b5563', '#6b6b73', '#a1a1aa'],
  '--ink-mute': ['#8295a8', '#71717a', '#71717a', '#6b7280', '#6b7280', '#8a8a92', '#71717a'],
  '--panel': ['#ffffff', '#ffffff', '#ffffff', '#ffffff', '#ffffff', '#ffffff', '#141417'],
  '--panel-2': ['#f0f1f3', '#f4f4f5', '#f4f4f5', '#f3f4f6', '#eaecf0', '#f6f5f0', '#1d1d21'],
  '--panel-3': ['#e4e5e9', '#e4e4e7', '#f4f4f5', '#eceef1', '#e2e5ea', '#efeee8', '#26262b'],
  '--line': ['#d4d7dd', '#e4e4e7', '#e4e4e7', '#e5e7eb', '#d1d5db', '#e7e5e0', '#2a2a30'],
  '--red': ['#0070f2', '#18181b', '#4f46e5', '#3b82f6', '#2563eb', '#6366f1', '#2563eb'],
  '--red-bright': ['#3d8dff', '#3f3f46', '#6366f1', '#60a5fa', '#3b82f6', '#818cf8', '#3b82f6'],
  '--red-deep': ['#0057c0', '#000000', '#3730a3', '#2563eb', '#1d4ed8', '#4f46e5', '#1d4ed8'],
  '--ok': ['#107e3e', '#166534', '#15803d', '#16a34a', '#15803d', '#16a34a', '#34d399'],
  '--warn': ['#c2760c', '#a16207', '#b45309', '#ca8a04', '#b45309', '#d97706', '#fbbf24'],
  '--alert': ['#b00020', '#991b1b', '#b91c1c', '#dc2626', '#dc2626', '#dc2626', '#f87171'],
};

function buildTokens(): Readonly<Record<string, ThemeTokens>> {
  const out: Record<string, ThemeTokens> = {};
  THEMES.forEach((theme, column) => {
    const entries = COLOR_TOKEN_NAMES.map((name) => [name, COLOR_TABLE[name][column] as string]);
    out[theme.id] = Object.freeze({
      ...Object.fromEntries(entries),
      '--sans': FONT_SANS,
      '--mono': FONT_MONO,
    }) as ThemeTokens;
  });
  return Object.freeze(out);
}

/**
 * Tokens per theme id; each record lists its properties in emission order (the
 * colour table, then --sans, then --mono).
 */
export const THEME_TOKENS: Readonly<Record<string, ThemeTokens>> = buildTokens();

export function isThemeId(id: unknown): id is string {
  return typeof id === 'string' && THEMES.some((t) => t.id === id);
}

/** A known theme id, else the default. */
export function normalizeThemeId(id: unknown): string {
  return isThemeId(id) ? id : DEFAULT_THEME_ID;
}

export function themeMode(id: string): ThemeMode {
  return THEMES.find((t) => t.id === id)?.mode ?? 'light';
}

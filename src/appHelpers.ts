/** Small helpers of the application root, shared with the views. */
import type { SAPSystem } from './api';
import { newTurnID } from './chatTree';
import { hasNativeBridge, invokeNative } from './native';
import { systemLabel } from './settings';

/** Id of a new turn: "t-" and 12 hex digits from 6 random bytes. */
export function rid(): string {
  return newTurnID();
}

/** Empty for no id; the system's label when the id is configured; else the id itself. */
export function resolveSystemLabel(
  systems: readonly SAPSystem[] | null | undefined,
  id?: string | null,
): string {
  if (!id) return '';
  const system = systems?.find((s) => s.id === id);
  return system ? systemLabel(system) : id;
}

export const NEAR_BOTTOM_PX = 80;

/** True when the element is scrolled to within 80 pixels of its bottom. */
export function isNearBottom(el: Pick<HTMLElement, 'scrollHeight' | 'scrollTop' | 'clientHeight'>) {
  return el.scrollHeight - el.scrollTop - el.clientHeight <= NEAR_BOTTOM_PX;
}

/** The shell's package version, or "dev" outside the shell or when the shell cannot say. */
export async function getAppVersion(): Promise<string> {
  if (!hasNativeBridge()) return 'dev';
  try {
    const v = await invokeNative<unknown>('plugin:app|version');
    return typeof v === 'string' && v.trim() ? v.trim() : 'dev';
  } catch {
    return 'dev';
  }
}

import type { SAPSystem } from '../../api';

export const CONNECTED_REFRESH_INTERVAL_MS = 5 * 60 * 1000;
export const NO_CONNECTED_SYSTEM_HINT = 'No connected SAP system — connect one in Settings';

/** Active systems, and once a status answer has arrived, only the connected ones. */
export function chatSystems(
  connectable: readonly SAPSystem[],
  connected: ReadonlySet<string>,
  loaded: boolean,
): SAPSystem[] {
  return connectable.filter((s) => s.active !== false && (!loaded || connected.has(s.id)));
}

/** Stored ids in their order, keeping only systems offered now; the record stays untouched. */
export function attachedSystemIds(
  stored: readonly string[],
  offered: readonly SAPSystem[],
): string[] {
  const ids = new Set(offered.map((s) => s.id));
  return stored.filter((id) => ids.has(id));
}

export function noConnectedHint(
  connectable: readonly SAPSystem[],
  offered: readonly SAPSystem[],
): string | undefined {
  return offered.length === 0 && connectable.some((s) => s.active !== false)
    ? NO_CONNECTED_SYSTEM_HINT
    : undefined;
}

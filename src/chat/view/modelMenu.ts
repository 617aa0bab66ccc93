import type { ModelRegistryEntry, ProviderConfig } from '../../api';

export const LOCAL_PREFIX = 'local::';

export interface ModelMenuOption {
  value: string;
  label: string;
}

export interface ModelMenuGroup {
  label: string;
  options: ModelMenuOption[];
}

export interface ModelMenuState {
  value: string;
  groups: ModelMenuGroup[];
  triggerModel: string;
  triggerProvider?: string;
}

/** The override counts only while the provider still lists it. */
export function validOverride(provider: ProviderConfig | undefined, override: string): string {
  if (!override) return '';
  return (provider?.models ?? []).includes(override) ? override : '';
}

export function providerLabel(provider: ProviderConfig | undefined): string {
  const t = provider?.providerType ?? '';
  return t ? t.charAt(0).toUpperCase() + t.slice(1) : 'Provider';
}

/** Groups, selected value and trigger texts of the composer's model menu. */
export function buildModelMenu(
  provider: ProviderConfig | undefined,
  localOptions: readonly ModelRegistryEntry[],
  override: string,
  localRef: string,
): ModelMenuState {
  const providerModel = provider?.model ?? '';
  const groups: ModelMenuGroup[] = [
    {
      label: 'Default',
      options: [{ value: '', label: providerModel ? `Default (${providerModel})` : 'Default' }],
    },
  ];
  if (localOptions.length > 0) {
    groups.push({
      label: 'Local · Ollama',
      options: localOptions.map((m) => ({ value: LOCAL_PREFIX + m.ref, label: m.name || m.ref })),
    });
  }
  const discovered = provider?.models ?? [];
  if (discovered.length > 0) {
    groups.push({
      label: providerLabel(provider),
      options: discovered.map((id) => ({ value: id, label: id })),
    });
  }
  const valid = validOverride(provider, override);
  if (localRef) {
    const row = localOptions.find((m) => m.ref === localRef);
    return {
      value: LOCAL_PREFIX + localRef,
      groups,
      triggerModel: row?.name || localRef,
      triggerProvider: 'Local',
    };
  }
  const state: ModelMenuState = { value: valid, groups, triggerModel: valid || 'Default' };
  if (valid || providerModel) state.triggerProvider = providerLabel(provider);
  return state;
}

export type ModelChange =
  | { kind: 'local'; ref: string }
  /** Any other value: a chosen local model is cleared on the bridge first. */
  | { kind: 'override'; model: string; clearLocal: boolean };

export function modelChange(value: string, localRef: string): ModelChange {
  if (value.startsWith(LOCAL_PREFIX))
    return { kind: 'local', ref: value.slice(LOCAL_PREFIX.length) };
  return { kind: 'override', model: value, clearLocal: localRef !== '' };
}

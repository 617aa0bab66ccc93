export { SettingsView, type SettingsViewProps } from './SettingsView';
export { SETTINGS_SECTIONS, type SettingsSection, type SettingsSectionRow } from './sections';
export {
  PROVIDER_PRESETS,
  PROVIDER_TYPE_OPTIONS,
  CUSTOM_MODEL_VALUE,
  inferProviderType,
  applyProviderTypeDefaults,
} from './providers';
export { providerConfigured, isLocal } from './providerReady';
export { systemLabel, authLabel, authIconName } from './systemNames';
export {
  SystemMultiSelect,
  toggleSystem,
  makeDefaultSystem,
  type SystemMultiSelectProps,
} from './SystemMultiSelect';
export { WebSearchSettings, type WebSearchSettingsProps } from './WebSearchSettings';
export { deriveURLFromEndpoint, SAP_CONNECT_TRANSPORT_GUIDANCE } from './sapRules';
export { isSAPSLCModulePath, SAP_SLC_DEFAULT_TOKEN_LABEL } from './smartCard';

export { FakeBridgeClient, preloadDemoReplies } from './FakeBridgeClient';
export type {
  FakeBridgeOptions,
  FakeConnectorsOptions,
  FakeKBOptions,
  FakeMindOptions,
  FakeNotesOptions,
} from './options';
export { unconfiguredSapReadiness, NO_SYSTEMS_NOTICE } from './bridge';
export { maskSecret, MASK } from './masking';
export { LOG_CAP } from './logs';
export { COMPACT_MARKER } from './compact';

export { FitGapMatrix, tone, type Tone } from './FitGapMatrix';
export { DetailInspector, type DetailInspectorProps, type DetailItem } from './DetailInspector';

export {
  BriefPanel,
  BRIEF_PHASES,
  phaseMarks,
  type BriefPanelProps,
  type PhaseMark,
} from './BriefPanel';
export { SpecPanel, type SpecPanelProps } from './SpecPanel';
export { parseSpecBlock, parseCodeBlocks, unsafeProjectPath, type ProposedCode } from './buildSpec';

export { CodingRunView, type CodingRunViewProps } from './CodingRunView';
export { RunLogDrawer, type RunLogDrawerProps } from './RunLogDrawer';

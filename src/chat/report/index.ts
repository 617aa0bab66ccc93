export { parseHtmlReportBlock, parseReportTitleFromInfo, type HtmlReportBlock } from './parse';
export { injectThemeTokens, PREVIEW_HEIGHT_MESSAGE } from './theme';
export {
  HTMLPreviewPanel,
  openReportInNewTab,
  reportHostPage,
  previewHeightFrom,
  REPORT_SANDBOX,
  MAX_PREVIEW_HEIGHT,
  type HTMLPreviewPanelProps,
} from './HTMLPreviewPanel';
export {
  useColumnResize,
  clampWidth,
  splitColumnMax,
  PREVIEW_MIN_WIDTH,
  PREVIEW_MAX_WIDTH,
  type ColumnResize,
  type ColumnResizeOptions,
  type ColumnHandleProps,
} from './useColumnResize';

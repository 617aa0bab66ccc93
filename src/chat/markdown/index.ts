export { Markdown } from './Markdown';
export { parseInline, isSafeLinkTarget, type InlineNode } from './inline';
export { parseMarkdown, type MdBlock, type MdParse } from './blocks';
export { breakLongRuns } from './wrap';

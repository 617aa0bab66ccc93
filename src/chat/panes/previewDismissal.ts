import type { HtmlReportBlock } from '../report';

export interface Dismissal {
  dismissed: boolean;
  /** The block last parsed, to tell a new report from more text after the same one. */
  last: HtmlReportBlock | null;
}

const sameBlock = (a: HtmlReportBlock | null, b: HtmlReportBlock | null) =>
  a === b || (!!a && !!b && a.title === b.title && a.html === b.html);

/** A dismissal holds while the parsed block stays the same; any other block clears it. */
export function nextDismissal(prev: Dismissal, block: HtmlReportBlock | null): Dismissal {
  if (sameBlock(prev.last, block)) return prev;
  return { dismissed: false, last: block };
}

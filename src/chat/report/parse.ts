/** Pure text functions over model output that carries an HTML report. */

export interface HtmlReportBlock {
  title: string;
  html: string;
}

const TITLE_ATTR = /title=["']([^"']+)["']/;

/** The first title attribute of a fence opener's info text, quoted either way. */
export function parseReportTitleFromInfo(info: string): string | null {
  const m = TITLE_ATTR.exec(info);
  return m ? (m[1] ?? null) : null;
}

// Opener: backticks, the kind word, white space (line feeds count), the title
// attribute directly, the rest of that line, a line feed; then the body up to the
// next three backticks wherever they stand.
const REPORT_BLOCK = /```html-report\s+title=["']([^"']+)["'][^\n]*\n([\s\S]*?)```/g;

// A loop, not /\n+$/: that pattern backtracks over every inner run of line feeds.
function trimTrailingLineFeeds(s: string): string {
  let end = s.length;
  while (end > 0 && s.charCodeAt(end - 1) === 10) end--;
  return end === s.length ? s : s.slice(0, end);
}

/** The last complete report block of the text, or null. */
export function parseHtmlReportBlock(text: string): HtmlReportBlock | null {
  // Most replies carry no report: one plain search spares them the pattern.
  if (!text.includes('```html-report')) return null;
  let last: HtmlReportBlock | null = null;
  const re = new RegExp(REPORT_BLOCK);
  for (let m = re.exec(text); m; m = re.exec(text)) {
    last = { title: m[1] ?? '', html: trimTrailingLineFeeds(m[2] ?? '') };
  }
  return last;
}

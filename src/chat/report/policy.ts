// A generated report may run its own inline scripts and styles, and nothing
// else: no request of any kind leaves it (fetch, XHR, WebSocket, beacons, forms,
// images, fonts, media, prefetch, nested frames, workers). Without this, a
// report's script could reach the bridge on the loopback address, which takes
// requests from any page.
export const REPORT_CSP = [
  "default-src 'none'",
  "script-src 'unsafe-inline'",
  "style-src 'unsafe-inline'",
  // Inline pictures only (charts drawn into data: and blob: URLs).
  'img-src data: blob:',
  'font-src data:',
  'media-src data: blob:',
  "connect-src 'none'",
  "form-action 'none'",
  "frame-src 'none'",
  "worker-src 'none'",
  "manifest-src 'none'",
  "base-uri 'none'",
].join('; ');

const POLICY_META = `<meta http-equiv="Content-Security-Policy" content="${REPORT_CSP}">`;
const DOCTYPE = /^\s*<!doctype[^>]*>/i;

/**
 * The report with the policy as its very first element, ahead of anything the
 * report itself holds, so that no script of it runs before the policy does.
 * A policy the report brings of its own can only narrow this one.
 */
export function withReportPolicy(html: string): string {
  const doctype = DOCTYPE.exec(html);
  if (!doctype) return POLICY_META + html;
  const at = doctype[0].length;
  return html.slice(0, at) + POLICY_META + html.slice(at);
}

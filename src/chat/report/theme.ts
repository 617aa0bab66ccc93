import { THEME_TOKENS } from '../../kit';

/** Reports fall back to the horizon palette, not the application's default theme. */
const REPORT_FALLBACK_THEME = 'horizon';

/** Message a report frame posts to its parent whenever its body changes size. */
export const PREVIEW_HEIGHT_MESSAGE = 'tovi-preview-height';

export function themeStyleElement(themeId: string): string {
  // Own entries only: an id like "constructor" must not reach the object prototype.
  const tokens = Object.prototype.hasOwnProperty.call(THEME_TOKENS, themeId)
    ? THEME_TOKENS[themeId]!
    : THEME_TOKENS[REPORT_FALLBACK_THEME]!;
  const decls = Object.entries(tokens)
    .map(([name, value]) => `${name}:${value}`)
    .join(';');
  return `<style data-tovi-theme>:root{${decls}}</style>`;
}

// The body does not exist yet where this runs (the head), so it waits for it.
// The height is the whole document's: the root box holds the body with its
// margins (and the margins its children pass through it); the body's scroll
// height plus its margins covers what overflows the body. The root's own
// scroll height is left out: it never falls below the frame, which could then
// never shrink.
export const HEIGHT_SCRIPT =
  '<script data-tovi-height>(function(){' +
  'function height(){var d=document.documentElement,b=document.body,s=getComputedStyle(b);' +
  'return Math.ceil(Math.max(d.getBoundingClientRect().height,' +
  'b.scrollHeight+(parseFloat(s.marginTop)||0)+(parseFloat(s.marginBottom)||0)))}' +
  'function post(){try{parent.postMessage({type:"' +
  PREVIEW_HEIGHT_MESSAGE +
  '",h:height()},"*")}catch(e){}}' +
  'function watch(){if(window.ResizeObserver){var o=new ResizeObserver(post);' +
  'o.observe(document.documentElement);o.observe(document.body)}post()}' +
  'if(document.body){watch()}else{document.addEventListener("DOMContentLoaded",watch)}' +
  '})();</script>';

const INJECTED =
  /<style\s+data-tovi-theme[^>]*>[^<]*<\/style>\s*(?:<script data-tovi-height>[\s\S]*?<\/script>)?/i;
const ROOT_ONLY_STYLE = /<style\b[^>]*>\s*:root\{[^}]*\}\s*<\/style>/i;
const HEAD_TAG = /<head(?=[\s>/])[^>]*>/i;
const HTML_TAG = /<html(?=[\s>/])[^>]*>/i;

/**
 * Adds the theme's variables and the height-reporting script to a report page.
 * Injecting into an injected page swaps the theme and keeps exactly one of each.
 */
export function injectThemeTokens(html: string, themeId: string): string {
  const block = themeStyleElement(themeId) + HEIGHT_SCRIPT;
  // Replacement callbacks: page text must never be read as `$&`-style patterns.
  if (INJECTED.test(html)) return html.replace(INJECTED, () => block);
  const rootOnly = ROOT_ONLY_STYLE.exec(html);
  if (rootOnly) return html.slice(0, rootOnly.index) + block + html.slice(rootOnly.index);
  const head = HEAD_TAG.exec(html);
  if (head) {
    const at = head.index + head[0].length;
    return html.slice(0, at) + block + html.slice(at);
  }
  const root = HTML_TAG.exec(html);
  if (root) {
    const at = root.index + root[0].length;
    return `${html.slice(0, at)}<head>${block}</head>${html.slice(at)}`;
  }
  return `<head>${block}</head>${html}`;
}

/**
 * Addresses that come from outside (a sign-in page, a resource link) are opened only when
 * they are absolute http or https: a script, data or file address would run with the page's
 * rights or reach the local disk.
 */
export function isWebUrl(url: string | undefined | null): url is string {
  if (typeof url !== 'string' || url.trim() === '') return false;
  try {
    const u = new URL(url.trim());
    return u.protocol === 'http:' || u.protocol === 'https:';
  } catch {
    return false;
  }
}

export const REFUSED_URL_MESSAGE = 'Not opened: the address is not an http or https address.';

/** Opens a web address in a new browsing context without a handle back to this page. */
export function openExternal(url: string): boolean {
  if (!isWebUrl(url)) return false;
  window.open(url.trim(), '_blank', 'noopener,noreferrer');
  return true;
}

// Client-made row ids: a prefix and the first 8 characters of a random UUID, or 8 random
// base-36 characters where the web view offers no UUID source.
function randomUUID(): string | undefined {
  const c = (globalThis as { crypto?: Crypto }).crypto;
  return typeof c?.randomUUID === 'function' ? c.randomUUID() : undefined;
}

export function base36(n: number): string {
  let out = '';
  while (out.length < n) out += Math.random().toString(36).slice(2);
  return out.slice(0, n);
}

function shortID(prefix: string): string {
  const u = randomUUID();
  return prefix + (u ? u.slice(0, 8) : base36(8));
}

export const newProviderID = () => shortID('prov-');
export const newHeaderID = () => shortID('hdr-');
export const newParameterID = () => shortID('param-');
export const newWebSearchProviderID = () => 'ws-new-' + base36(6);

/** A whole random UUID for SAP system rows; "sys-" and base-36 characters without one. */
export function newSystemID(): string {
  return randomUUID() ?? 'sys-' + base36(8);
}
export const newConnectorID = () => shortID('conn-');
export const newModelID = () => shortID('mdl-');

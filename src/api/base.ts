/** The fixed loopback address of the bridge started by the desktop shell. */
export const DEFAULT_SIDECAR_URL = 'http://127.0.0.1:7878';

/** What resolveBridgeBase reads of the page; the browser's global scope by default. */
export interface BridgeScope {
  location?: { protocol: string; origin: string };
  __TOVI_BRIDGE__?: unknown;
}

declare global {
  interface Window {
    /** Base URL of the bridge; overrides the page's origin (tests, development). */
    __TOVI_BRIDGE__?: string;
  }
}

/**
 * Where the bridge is, without a trailing slash:
 * - `window.__TOVI_BRIDGE__` when set to a non-blank string (wins over everything);
 * - the page's own origin when it is served over http or https (the bridge
 *   serves the interface itself once the shell has navigated to it);
 * - DEFAULT_SIDECAR_URL otherwise: the shell's embedded origin (EMBEDDED_ORIGIN,
 *   tovi://localhost) has no bridge behind it, and neither has any other non-http page.
 */
export function resolveBridgeBase(scope: BridgeScope = globalThis as BridgeScope): string {
  const override = scope.__TOVI_BRIDGE__;
  if (typeof override === 'string' && override.trim() !== '') {
    return override.trim().replace(/\/+$/, '');
  }
  const loc = scope.location;
  if (loc && (loc.protocol === 'http:' || loc.protocol === 'https:')) {
    return loc.origin;
  }
  // EMBEDDED_ORIGIN and any other non-http page.
  return DEFAULT_SIDECAR_URL;
}

/** The WebSocket URL of a path on the bridge: ws:// for http, wss:// for https. */
export function toWebSocketUrl(base: string, path: string): string {
  return base.replace(/^http(s?):\/\//i, (_m, s: string) => `ws${s.toLowerCase()}://`) + path;
}

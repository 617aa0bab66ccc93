// The bridge client's public surface; views import only from here.
export * from './types';
export * from './client';
export * from './errors';
export { EMBEDDED_ORIGIN, EMBEDDED_SCHEME } from './origin';
export { DEFAULT_SIDECAR_URL, resolveBridgeBase, toWebSocketUrl } from './base';
export type { BridgeScope } from './base';
export * from './settings';
export { parseSSE, SSEParser, readSSE } from './sse';
export type { SSEFrame } from './sse';
export { HttpBridgeClient } from './http';
export { CONNECT_TRANSPORT_MESSAGE } from './http/bridge';
export type { HttpBridgeClientOptions } from './http';

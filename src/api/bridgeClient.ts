// The HTTP client on its own, for the web entry to load beside the page.
export { HttpBridgeClient } from './http';
export { resolveBridgeBase } from './base';

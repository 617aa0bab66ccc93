import { hasNativeBridge } from './native';

/** Both page parameters `demo` and `update` choose the network-free demo transport. */
export function isDemoUpdate(search: string = globalThis.location?.search ?? ''): boolean {
  const p = new URLSearchParams(search);
  return p.has('demo') && p.has('update');
}

/** Whether this page has an update transport at all (the shell, or the demo update mode). */
export function updaterPresent(): boolean {
  return isDemoUpdate() || hasNativeBridge();
}

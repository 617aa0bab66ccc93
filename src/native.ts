/**
 * The desktop shell's page-to-native bridge. It exists only in a window's top
 * frame inside the shell; everything here degrades to "absent" elsewhere.
 */

export type NativeUnlisten = () => void;

export interface NativeEvent<T> {
  event: string;
  payload: T;
}

export interface NativeBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (event: NativeEvent<unknown>) => void): Promise<NativeUnlisten>;
}

declare global {
  interface Window {
    __TOVI_NATIVE__?: NativeBridge;
  }
}

function bridge(): NativeBridge | undefined {
  if (typeof window === 'undefined') return undefined;
  const b = (window as Window).__TOVI_NATIVE__;
  return b && typeof b.invoke === 'function' && typeof b.listen === 'function' ? b : undefined;
}

/** True when the shell's bridge object is in the page; evaluated anew at every call. */
export function hasNativeBridge(): boolean {
  try {
    return bridge() !== undefined;
  } catch {
    return false;
  }
}

export class NativeUnavailableError extends Error {
  constructor(command: string) {
    super(`native command ${command} is unavailable outside the desktop shell`);
    this.name = 'NativeUnavailableError';
  }
}

/**
 * Calls a native command. Rejects with NativeUnavailableError outside the shell,
 * and with an Error carrying the shell's message when the command fails.
 */
export async function invokeNative<T = unknown>(
  command: string,
  args?: Record<string, unknown>,
): Promise<T> {
  const b = bridge();
  if (!b) throw new NativeUnavailableError(command);
  try {
    return (await b.invoke(command, args)) as T;
  } catch (err) {
    // The shell rejects with a plain message string.
    throw err instanceof Error ? err : new Error(String(err));
  }
}

/**
 * Listens to a native event; resolves with the unlisten function. Outside the
 * shell it resolves with a no-op, so callers need no separate branch.
 */
export async function listenNative<T = unknown>(
  event: string,
  handler: (payload: T, event: NativeEvent<T>) => void,
): Promise<NativeUnlisten> {
  const b = bridge();
  if (!b) return () => {};
  const unlisten = await b.listen(event, (e) => handler(e.payload as T, e as NativeEvent<T>));
  return typeof unlisten === 'function' ? unlisten : () => {};
}

/** The moment the page loaded: every instance dates its memory and library from it. */
export const PAGE_LOADED_AT = Date.now();

/** A record lookup by an outside key that never reaches the built-in object keys. */
export function own<T>(record: Record<string, T>, key: string): T | undefined {
  return Object.hasOwn(record, key) ? record[key] : undefined;
}

/** Deep copy on every way in and out, so no view can edit the store behind its back. */
export function clone<T>(value: T): T {
  return value === undefined ? value : structuredClone(value);
}

export function abortError(message = 'Aborted'): Error {
  // DOMException carries the conventional name; fall back where it is missing.
  if (typeof DOMException === 'function') return new DOMException(message, 'AbortError');
  const err = new Error(message);
  err.name = 'AbortError';
  return err;
}

/** Resolves after `ms`, or early when the signal aborts; the caller checks the signal after. */
export function wait(ms: number, signal?: AbortSignal): Promise<void> {
  return new Promise((resolve) => {
    if (signal?.aborted) return resolve();
    const done = () => {
      clearTimeout(timer);
      signal?.removeEventListener('abort', done);
      resolve();
    };
    const timer = setTimeout(done, ms);
    signal?.addEventListener('abort', done, { once: true });
  });
}

/** One turn of the event loop, so progress frames arrive apart as they would over the wire. */
export function yieldTurn(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

export function nowIso(): string {
  return new Date().toISOString();
}

export function randomHex(digits: number): string {
  const bytes = new Uint8Array(Math.ceil(digits / 2));
  crypto.getRandomValues(bytes);
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0'))
    .join('')
    .slice(0, digits);
}

/** Newest first by timestamp text; a missing stamp sorts as the empty text. */
export function byUpdatedDesc<T extends { updatedAt?: string }>(rows: T[]): T[] {
  return [...rows].sort((a, b) => {
    const x = a.updatedAt ?? '';
    const y = b.updatedAt ?? '';
    return x < y ? 1 : x > y ? -1 : 0;
  });
}

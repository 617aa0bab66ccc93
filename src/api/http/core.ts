// The one request core every surface module shares: URL building with encoded
// query values, JSON bodies, and the two failure rules of the bridge (its
// `error` text when present, else "<label>: <status>").
import { BridgeHttpError, TransportError } from '../errors';
import { abortReason } from '../sse';

export type ErrorClass = new (message: string, status: number) => Error;

/** How a non-2xx answer of one operation fails. */
export interface Failure {
  label: string;
  /** Use the body's `error` text when present. */
  bridgeText?: boolean;
  /** Error class of the surface; BridgeHttpError by default. */
  as?: ErrorClass;
}

export type QueryValue = string | number | boolean | undefined | null;

export interface RequestOptions {
  query?: Record<string, QueryValue>;
  /** Sent as JSON when present. */
  json?: unknown;
  /** Sent as is (multipart forms). */
  body?: BodyInit;
  signal?: AbortSignal;
  headers?: Record<string, string>;
}

export type WebSocketLike = {
  onmessage: ((ev: { data: unknown }) => void) | null;
  onerror: ((ev: unknown) => void) | null;
  close(): void;
};
export type WebSocketFactory = new (url: string) => WebSocketLike;

export interface Core {
  readonly base: string;
  readonly fetch: typeof fetch;
  readonly WebSocket?: WebSocketFactory;
  readonly setTimeout: (fn: () => void, ms: number) => unknown;
  readonly clearTimeout: (handle: unknown) => void;
}

/** Encodes a path segment (ids may hold "/", "?" or blanks). */
export const seg = (id: string): string => encodeURIComponent(id);

export function buildUrl(core: Core, path: string, query?: Record<string, QueryValue>): string {
  let url = core.base + path;
  if (query) {
    const parts: string[] = [];
    for (const [k, v] of Object.entries(query)) {
      if (v === undefined || v === null) continue;
      parts.push(`${encodeURIComponent(k)}=${encodeURIComponent(String(v))}`);
    }
    if (parts.length) url += (url.includes('?') ? '&' : '?') + parts.join('&');
  }
  return url;
}

/** Sends one request; a request that never reached the bridge rejects with the web view's error. */
export function send(
  core: Core,
  method: string,
  path: string,
  opts: RequestOptions = {},
): Promise<Response> {
  const headers: Record<string, string> = { ...opts.headers };
  let body: BodyInit | undefined = opts.body;
  if (opts.json !== undefined) {
    headers['Content-Type'] = 'application/json';
    body = JSON.stringify(opts.json);
  }
  return core.fetch(buildUrl(core, path, opts.query), {
    method,
    headers,
    body,
    signal: opts.signal,
  });
}

/**
 * The body as JSON; undefined for an empty or unreadable body. A body cut by the caller's
 * abort rejects with the abort, so a stopped request is never reported as a bad answer.
 */
export async function bodyJSON(res: Response, signal?: AbortSignal): Promise<unknown> {
  let text: string;
  try {
    text = await res.text();
  } catch {
    if (signal?.aborted) throw abortReason(signal);
    return undefined;
  }
  if (signal?.aborted) throw abortReason(signal);
  if (text.trim() === '') return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

export const isObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

/** The bridge's `error` text of a parsed body, when it is a non-empty string. */
export function errorText(body: unknown): string | undefined {
  if (!isObject(body)) return undefined;
  const e = body.error;
  return typeof e === 'string' && e.trim() !== '' ? e : undefined;
}

export function failWith(fail: Failure, status: number, body: unknown): Error {
  const Cls = fail.as ?? BridgeHttpError;
  const text = fail.bridgeText ? errorText(body) : undefined;
  return new Cls(text ?? `${fail.label}: ${status}`, status);
}

/** Reads a non-2xx answer into the operation's error; an abort meanwhile rejects as the abort. */
export async function failure(res: Response, fail: Failure, signal?: AbortSignal): Promise<Error> {
  if (signal?.aborted) throw abortReason(signal);
  return failWith(fail, res.status, fail.bridgeText ? await bodyJSON(res, signal) : undefined);
}

/** A successful answer whose body is unreadable or not the operation's shape. */
export function invalidAnswer(fail: Failure, status: number): Error {
  const Cls = fail.as ?? BridgeHttpError;
  return new Cls(`${fail.label}: invalid response`, status);
}

/** The parsed JSON of a successful answer; an unreadable body fails naming the operation. */
export async function answerJSON(res: Response, fail: Failure): Promise<unknown> {
  const text = await res.text();
  try {
    return JSON.parse(text) as unknown;
  } catch {
    throw invalidAnswer(fail, res.status);
  }
}

/** The parsed JSON of a successful answer, with the operation's failure rule otherwise. */
export async function requestJSON<T>(
  core: Core,
  method: string,
  path: string,
  fail: Failure,
  opts?: RequestOptions,
): Promise<T> {
  const res = await send(core, method, path, opts);
  if (!res.ok) throw await failure(res, fail);
  return (await answerJSON(res, fail)) as T;
}

/** requestJSON through a normaliser; an answer it cannot use (undefined) is an invalid response. */
export async function requestShaped<T>(
  core: Core,
  method: string,
  path: string,
  fail: Failure,
  shape: (body: unknown) => T | undefined,
  opts?: RequestOptions,
): Promise<T> {
  const res = await send(core, method, path, opts);
  if (!res.ok) throw await failure(res, fail);
  const out = shape(await answerJSON(res, fail));
  if (out === undefined) throw invalidAnswer(fail, res.status);
  return out;
}

/** Like requestJSON, for operations whose answer carries nothing the caller needs. */
export async function requestVoid(
  core: Core,
  method: string,
  path: string,
  fail: Failure,
  opts?: RequestOptions,
): Promise<void> {
  const res = await send(core, method, path, opts);
  if (!res.ok) throw await failure(res, fail);
  await res.body?.cancel().catch(() => undefined);
}

/** Turns a request that never reached the bridge into a TransportError. */
export async function viaTransport<T>(run: () => Promise<T>): Promise<T> {
  let res: T;
  try {
    res = await run();
  } catch (err) {
    throw new TransportError(undefined, err);
  }
  return res;
}

export const list = <T>(v: unknown): T[] => (Array.isArray(v) ? (v as T[]) : []);

/**
 * Start-up loading of the application root, as plain functions over the client:
 * the engine state (retried while the bridge is not reachable yet), then
 * readiness, settings and the chat tree in parallel.
 */
import {
  BridgeHttpError,
  isTransportError,
  type ChatTree,
  type Client,
  type EngineStateView,
  type FileSettings,
  type ReadinessResponse,
  type StateResponse,
} from '../api';

export const STATE_TRIES = 60;
export const STATE_RETRY_MS = 300;

/**
 * connecting: asking for the engine state (attempt counts the tries);
 * loading: the state arrived, readiness, settings and chats are on their way;
 * ready: all three settled; failed: the state never came.
 */
export type BootPhase =
  | { status: 'connecting'; attempt: number }
  | { status: 'loading' }
  | { status: 'ready' }
  | { status: 'failed'; message: string; noBridge?: boolean };

/** Whether the frame (top bar, navigation, views) is shown in this phase. */
export function frameVisible(phase: BootPhase): boolean {
  switch (phase.status) {
    case 'connecting':
    case 'failed':
      return false;
    case 'loading':
    case 'ready':
      return true;
    default: {
      const never: never = phase;
      return never;
    }
  }
}

/**
 * Whether the address holds no bridge at all: nothing answered, or something
 * else did (a page where the state should be, or no such path).
 */
export function noBridgeAnswered(err: unknown): boolean {
  if (isUnreachable(err)) return true;
  return (
    err instanceof BridgeHttpError &&
    (err.status === 404 || (err.status >= 200 && err.status < 300))
  );
}

/** A request that never reached the bridge: worth another try. An HTTP answer is not. */
export function isUnreachable(err: unknown): boolean {
  return err instanceof TypeError || isTransportError(err);
}

function messageOf(err: unknown): string {
  if (err instanceof Error) return err.message;
  return String(err);
}

export type Sleep = (ms: number) => Promise<void>;
export const realSleep: Sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export type StateResult =
  | { ok: true; state: StateResponse }
  | { ok: false; message: string; aborted?: boolean; noBridge?: boolean };

export interface StateLoadOptions {
  tries?: number;
  delayMs?: number;
  sleep?: Sleep;
  /** Called before each try with its number (1-based). */
  onAttempt?: (attempt: number) => void;
  /** True once further tries are pointless (the root unmounted, a newer load began). */
  cancelled?: () => boolean;
}

/** `getState` with up to 60 tries 300 ms apart; only unreachable-bridge failures are retried. */
export async function loadEngineState(
  client: Pick<Client, 'getState'>,
  opts: StateLoadOptions = {},
) {
  const tries = opts.tries ?? STATE_TRIES;
  const delay = opts.delayMs ?? STATE_RETRY_MS;
  const sleep = opts.sleep ?? realSleep;
  let last: unknown = new Error('no attempt');
  for (let attempt = 1; attempt <= tries; attempt++) {
    if (opts.cancelled?.()) return { ok: false, message: 'aborted', aborted: true } as StateResult;
    opts.onAttempt?.(attempt);
    try {
      return { ok: true, state: await client.getState() } as StateResult;
    } catch (err) {
      last = err;
      if (!isUnreachable(err)) break;
      if (attempt < tries) await sleep(delay);
    }
  }
  const failed: StateResult = { ok: false, message: `failed to load state: ${messageOf(last)}` };
  if (noBridgeAnswered(last)) failed.noBridge = true;
  return failed;
}

export type Loaded<T> = { ok: true; value: T } | { ok: false; message: string };

/** Where each of the three loads after the state lands, the moment it arrives. */
export interface AfterStateHandlers {
  readiness: (r: Loaded<ReadinessResponse>) => void;
  settings: (r: Loaded<FileSettings>) => void;
  chats: (r: Loaded<ChatTree>) => void;
}

async function settle<T>(p: () => Promise<T>): Promise<Loaded<T>> {
  try {
    return { ok: true, value: await p() };
  } catch (err) {
    return { ok: false, message: messageOf(err) };
  }
}

/**
 * Readiness, settings and the chat tree, in parallel: each fails on its own and
 * takes effect when it arrives, so a hung probe never holds back the chats.
 * Settles once all three have.
 */
export async function loadAfterState(
  client: Pick<Client, 'probeReadiness' | 'getSettings' | 'getChats'>,
  on: AfterStateHandlers,
): Promise<void> {
  await Promise.all([
    settle(() => client.probeReadiness()).then(on.readiness),
    settle(() => client.getSettings()).then(on.settings),
    settle(() => client.getChats()).then(on.chats),
  ]);
}

/** The engine state as a word for the status chip. */
export function engineLabel(state: EngineStateView['state'] | undefined): string {
  switch (state) {
    case 'ready':
      return 'Ready';
    case 'unavailable':
      return 'Unavailable';
    case 'restarting':
      return 'Restarting';
    case 'stopped':
      return 'Stopped';
    case 'cold':
      return 'Starting';
    case undefined:
      return 'Connecting';
    default: {
      const never: never = state;
      return String(never);
    }
  }
}

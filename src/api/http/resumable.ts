// A GET event stream that is resumed after a non-terminal end (or a failed
// connection) with back-off from 500 ms doubling to 5 s, until a terminal frame
// arrives or the caller unsubscribes. A connection that delivered a frame was a
// good one: the back-off starts over after it. Failures are never reported.
import type { Unsubscribe } from '../client';
import { readSSE, type SSEFrame } from '../sse';
import { type Core, send } from './core';

export const RESUME_INITIAL_MS = 500;
export const RESUME_MAX_MS = 5000;

export interface ResumableStream {
  /** Path and query of the next connection (called before each one). */
  path: () => string;
  /** Handles one frame; true when it is terminal. */
  onFrame: (frame: SSEFrame) => boolean;
}

export function resumableStream(core: Core, stream: ResumableStream): Unsubscribe {
  const ctl = new AbortController();
  let timer: unknown;
  let delay = RESUME_INITIAL_MS;
  let stopped = false;

  const connect = async () => {
    if (stopped) return;
    let terminal = false;
    try {
      const res = await send(core, 'GET', stream.path(), {
        signal: ctl.signal,
        headers: { Accept: 'text/event-stream' },
      });
      if (res.ok && res.body) {
        await readSSE(
          res.body,
          (frame) => {
            delay = RESUME_INITIAL_MS;
            terminal = stream.onFrame(frame);
            return terminal;
          },
          ctl.signal,
        );
      } else {
        await res.body?.cancel().catch(() => undefined);
      }
    } catch {
      // a failed connection is retried like an early end
    }
    if (stopped || terminal) return;
    timer = core.setTimeout(() => void connect(), delay);
    delay = Math.min(delay * 2, RESUME_MAX_MS);
  };

  void connect();
  return () => {
    if (stopped) return;
    stopped = true;
    if (timer !== undefined) core.clearTimeout(timer);
    ctl.abort();
  };
}

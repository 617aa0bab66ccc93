import type { Client, LogEntry, LogLevel } from '../api';

/** Captured lines go to the bridge in batches, this often. */
export const FORWARD_INTERVAL_MS = 250;
/** Lines waiting for the next batch; beyond this the oldest are dropped. */
export const QUEUE_CAP = 500;
/** A line longer than this is cut: one huge object must not fill the ring. */
export const MSG_CAP = 4_000;

type Method = 'debug' | 'info' | 'log' | 'warn' | 'error';
const LEVEL: Record<Method, LogLevel> = {
  debug: 'debug',
  info: 'info',
  log: 'info',
  warn: 'warn',
  error: 'error',
};
const METHODS = Object.keys(LEVEL) as Method[];

/** One console argument as text. */
export function describeArg(v: unknown): string {
  if (typeof v === 'string') return v;
  if (v instanceof Error) return v.stack || `${v.name}: ${v.message}`;
  if (v === undefined) return 'undefined';
  try {
    return typeof v === 'object' ? JSON.stringify(v) : String(v);
  } catch {
    return String(v);
  }
}

export function formatLine(args: readonly unknown[]): string {
  const msg = args.map(describeArg).join(' ');
  return msg.length > MSG_CAP ? `${msg.slice(0, MSG_CAP)}…` : msg;
}

export interface DebugLoggerOptions {
  client: Pick<Client, 'postLogs'>;
  /** The console whose methods are captured (the page's by default). */
  target?: Pick<Console, Method>;
  /** The window whose errors are captured; none in tests that do not need it. */
  win?: Pick<Window, 'addEventListener' | 'removeEventListener'> | null;
  now?: () => number;
  setInterval?: (fn: () => void, ms: number) => unknown;
  clearInterval?: (id: unknown) => void;
}

export interface DebugLogger {
  /** Turns capture on or off; off sends what is queued and restores the console. */
  setEnabled(on: boolean): void;
  readonly enabled: boolean;
  /** Sends the queued lines now. */
  flush(): Promise<void>;
  stop(): void;
}

/**
 * Front-end log capture: while on, console lines and uncaught errors of the page
 * are queued and forwarded to the bridge with `postLogs` every 250 ms. Lines
 * still reach the original console.
 */
export function initDebugLogger(opts: DebugLoggerOptions): DebugLogger {
  const target = opts.target ?? console;
  const win = opts.win === undefined ? window : opts.win;
  const now = opts.now ?? Date.now;
  const setIv = opts.setInterval ?? ((fn, ms) => setInterval(fn, ms));
  const clearIv = opts.clearInterval ?? ((id) => clearInterval(id as number));
  const originals = new Map<Method, Console[Method]>();
  let queue: LogEntry[] = [];
  let seq = 0;
  let timer: unknown = null;
  let on = false;
  // Lines logged while forwarding (the client's own failures) are not captured again.
  let inside = false;

  const push = (level: LogLevel, msg: string) => {
    if (inside) return;
    const ts = now();
    queue.push({
      id: `fe-${ts.toString(36)}-${(++seq).toString(36)}`,
      ts,
      level,
      src: 'frontend',
      msg,
    });
    if (queue.length > QUEUE_CAP) queue = queue.slice(queue.length - QUEUE_CAP);
  };

  const onError = (e: Event) => {
    const ev = e as ErrorEvent;
    push('error', formatLine([ev.error ?? ev.message ?? 'error']));
  };
  const onRejection = (e: Event) => {
    push('error', `unhandled rejection: ${formatLine([(e as PromiseRejectionEvent).reason])}`);
  };

  const flush = async () => {
    if (queue.length === 0) return;
    const batch = queue;
    queue = [];
    inside = true;
    try {
      await opts.client.postLogs(batch);
    } catch {
      // best effort: a lost batch is not retried, so a dead bridge never grows the queue
    } finally {
      inside = false;
    }
  };

  const enable = () => {
    for (const m of METHODS) {
      const orig = target[m];
      originals.set(m, orig);
      target[m] = (...args: unknown[]) => {
        push(LEVEL[m], formatLine(args));
        orig.apply(target, args);
      };
    }
    win?.addEventListener('error', onError);
    win?.addEventListener('unhandledrejection', onRejection);
    timer = setIv(() => void flush(), FORWARD_INTERVAL_MS);
    push('info', 'front-end debug capture on');
  };

  const disable = () => {
    for (const [m, orig] of originals) target[m] = orig;
    originals.clear();
    win?.removeEventListener('error', onError);
    win?.removeEventListener('unhandledrejection', onRejection);
    if (timer !== null) clearIv(timer);
    timer = null;
    void flush();
  };

  return {
    setEnabled(next) {
      if (next === on) return;
      on = next;
      if (on) enable();
      else disable();
    },
    get enabled() {
      return on;
    },
    flush,
    stop() {
      if (on) {
        on = false;
        disable();
      }
    },
  };
}

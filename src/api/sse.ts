// Server-sent events over a fetch body. Frames end at a blank line; `event:`
// names the kind ("message" when absent); `data:` lines join with line feeds.
// CR, LF and CRLF line ends are all accepted, and chunk boundaries may fall
// anywhere (inside a line, between CR and LF, inside a UTF-8 sequence).

const LF = 10;

export interface SSEFrame {
  event: string;
  data: string;
}

export class SSEParser {
  /**
   * Pieces of the line still open at the end of the last chunk. Each chunk is
   * scanned once and the pieces are joined once, when the line ends, so the
   * cost stays linear in the bytes received however long one line grows.
   */
  private open: string[] = [];
  private event = '';
  private data: string[] = [];
  private hasData = false;
  /** A chunk ended on CR: a following LF belongs to the same line end. */
  private skipLF = false;

  /** Feeds one decoded chunk and returns the frames it completed. */
  push(chunk: string): SSEFrame[] {
    const out: SSEFrame[] = [];
    if (chunk === '') return out;
    let start = 0;
    if (this.skipLF && chunk.charCodeAt(0) === LF) start = 1;
    this.skipLF = false;
    const n = chunk.length;
    // The next LF and CR at or after `start`, found natively; -1 when there is none.
    let lf = chunk.indexOf('\n', start);
    let cr = chunk.indexOf('\r', start);
    while (lf !== -1 || cr !== -1) {
      const i = cr === -1 || (lf !== -1 && lf < cr) ? lf : cr;
      this.line(this.takeLine(chunk.slice(start, i)), out);
      let next = i + 1;
      if (i === cr) {
        if (next === n) this.skipLF = true;
        else if (chunk.charCodeAt(next) === LF) next++;
      }
      start = next;
      if (lf !== -1 && lf < start) lf = chunk.indexOf('\n', start);
      if (cr !== -1 && cr < start) cr = chunk.indexOf('\r', start);
    }
    if (start < n) this.open.push(start === 0 ? chunk : chunk.slice(start));
    return out;
  }

  /** Ends the stream; a last frame without its blank line is dispatched. */
  end(): SSEFrame[] {
    const out: SSEFrame[] = [];
    if (this.open.length > 0) this.line(this.takeLine(''), out);
    this.line('', out);
    return out;
  }

  private takeLine(tail: string): string {
    if (this.open.length === 0) return tail;
    this.open.push(tail);
    const line = this.open.join('');
    this.open = [];
    return line;
  }

  private line(line: string, out: SSEFrame[]): void {
    if (line === '') {
      if (this.hasData) out.push({ event: this.event || 'message', data: this.data.join('\n') });
      this.event = '';
      this.data = [];
      this.hasData = false;
      return;
    }
    if (line.startsWith(':')) return;
    const colon = line.indexOf(':');
    const field = colon < 0 ? line : line.slice(0, colon);
    let value = colon < 0 ? '' : line.slice(colon + 1);
    if (value.startsWith(' ')) value = value.slice(1);
    if (field === 'event') this.event = value;
    else if (field === 'data') {
      this.data.push(value);
      this.hasData = true;
    }
  }
}

/** Parses a whole event-stream text at once. */
export function parseSSE(text: string): SSEFrame[] {
  const p = new SSEParser();
  return [...p.push(text), ...p.end()];
}

/** Parses a frame's data as a JSON object; anything else gives undefined. */
export function frameJSON(frame: SSEFrame): Record<string, unknown> | undefined {
  if (frame.data.trim() === '') return undefined;
  try {
    const v: unknown = JSON.parse(frame.data);
    return typeof v === 'object' && v !== null && !Array.isArray(v)
      ? (v as Record<string, unknown>)
      : undefined;
  } catch {
    return undefined;
  }
}

/** Parses a frame's data as any JSON value; undefined when it is not JSON. */
export function frameValue(frame: SSEFrame): unknown {
  if (frame.data.trim() === '') return undefined;
  try {
    return JSON.parse(frame.data) as unknown;
  } catch {
    return undefined;
  }
}

/**
 * Reads an event-stream body to its end, handing each frame to `onFrame` in
 * order. `onFrame` returning true stops reading (a terminal frame). Rejects with
 * the abort error when `signal` aborts.
 */
export async function readSSE(
  body: ReadableStream<Uint8Array>,
  onFrame: (frame: SSEFrame) => boolean | void,
  signal?: AbortSignal,
): Promise<void> {
  const reader = body.getReader();
  const decoder = new TextDecoder();
  const parser = new SSEParser();
  const onAbort = () => {
    void reader.cancel().catch(() => undefined);
  };
  signal?.addEventListener('abort', onAbort);
  try {
    for (;;) {
      if (signal?.aborted) throw abortReason(signal);
      const { done, value } = await reader.read();
      if (signal?.aborted) throw abortReason(signal);
      const frames = done
        ? [...parser.push(decoder.decode()), ...parser.end()]
        : parser.push(decoder.decode(value, { stream: true }));
      for (const f of frames) {
        if (onFrame(f) === true) {
          void reader.cancel().catch(() => undefined);
          return;
        }
      }
      if (done) return;
    }
  } finally {
    signal?.removeEventListener('abort', onAbort);
    try {
      reader.releaseLock();
    } catch {
      // already released by cancel
    }
  }
}

/** The signal's reason when it is an error, else a standard AbortError. */
export function abortReason(signal: AbortSignal): unknown {
  const r: unknown = signal.reason;
  if (r instanceof Error || (typeof r === 'object' && r !== null)) return r;
  return new DOMException('The operation was aborted.', 'AbortError');
}

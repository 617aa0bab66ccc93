// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { frameJSON, parseSSE, readSSE, SSEParser, type SSEFrame } from './sse';

const sample =
  'event: meta\r\ndata: {"a":1}\r\n\r\n' +
  ': keep-alive\n\n' +
  'data: {"text":"one\\ntwo"}\n\n' +
  'event: usage\rdata: {"b":\rdata: 2}\r\r' +
  'event: orphan\n\n' +
  'event: done\ndata: {"text":"é✓😀"}\n\n';

const sampleFrames: SSEFrame[] = [
  { event: 'meta', data: '{"a":1}' },
  { event: 'message', data: '{"text":"one\\ntwo"}' },
  { event: 'usage', data: '{"b":\n2}' },
  { event: 'done', data: '{"text":"é✓😀"}' },
];

describe('event-stream parsing', () => {
  it.each([
    ['LF frames with a default kind', 'data: {"x":1}\n\n', [{ event: 'message', data: '{"x":1}' }]],
    ['CRLF line ends', 'event: e\r\ndata: 1\r\n\r\n', [{ event: 'e', data: '1' }]],
    ['lone CR line ends', 'event: e\rdata: 1\r\r', [{ event: 'e', data: '1' }]],
    [
      'data lines joined by line feeds',
      'data: a\ndata: b\ndata:c\n\n',
      [{ event: 'message', data: 'a\nb\nc' }],
    ],
    [
      'a frame without data is skipped',
      'event: ping\n\ndata: 2\n\n',
      [{ event: 'message', data: '2' }],
    ],
    [
      'comments and unknown fields are ignored',
      ': hi\nid: 7\nretry: 10\ndata: 3\n\n',
      [{ event: 'message', data: '3' }],
    ],
    [
      'the kind resets after each frame',
      'event: a\ndata: 1\n\ndata: 2\n\n',
      [
        { event: 'a', data: '1' },
        { event: 'message', data: '2' },
      ],
    ],
    [
      'a last frame without its blank line',
      'event: done\ndata: {}',
      [{ event: 'done', data: '{}' }],
    ],
    [
      'only the first blank after the colon is dropped',
      'data:  x\n\n',
      [{ event: 'message', data: ' x' }],
    ],
    ['a bare data field gives empty data', 'data\n\n', [{ event: 'message', data: '' }]],
  ])('%s', (_n, text, frames) => {
    expect(parseSSE(text)).toEqual(frames);
  });

  it('gives the same frames wherever a chunk boundary falls', () => {
    expect(parseSSE(sample)).toEqual(sampleFrames);
    for (let i = 0; i <= sample.length; i++) {
      for (const j of [i, Math.min(sample.length, i + 1), Math.min(sample.length, i + 7)]) {
        const p = new SSEParser();
        const got = [
          ...p.push(sample.slice(0, i)),
          ...p.push(sample.slice(i, j)),
          ...p.push(sample.slice(j)),
          ...p.end(),
        ];
        expect(got, `split at ${i}/${j}`).toEqual(sampleFrames);
      }
    }
  });

  it('joins a line that spans many chunks, whichever line end closes it', () => {
    const big = 'x'.repeat(50_000);
    for (const end of ['\n\n', '\r\n\r\n', '\r\r']) {
      const text = `event: assistant\ndata: ${big}${end}data: after\n\n`;
      const p = new SSEParser();
      const got = [];
      for (let i = 0; i < text.length; i += 997) got.push(...p.push(text.slice(i, i + 997)));
      got.push(...p.end());
      expect(got).toEqual([
        { event: 'assistant', data: big },
        { event: 'message', data: 'after' },
      ]);
    }
  });

  it('hands a frame over as soon as its blank line arrives', () => {
    const p = new SSEParser();
    expect(p.push('data: 1\n')).toEqual([]);
    expect(p.push('\n')).toEqual([{ event: 'message', data: '1' }]);
  });

  it.each([
    ['an object', '{"a":1}', { a: 1 }],
    ['not JSON', '{"a":', undefined],
    ['a list', '[1]', undefined],
    ['a number', '3', undefined],
    ['empty', '', undefined],
  ])('reads frame data that is %s', (_n, data, value) => {
    expect(frameJSON({ event: 'x', data })).toEqual(value);
  });
});

function byteStream(chunks: Uint8Array[]): ReadableStream<Uint8Array> {
  return new ReadableStream({
    start(ctl) {
      for (const c of chunks) ctl.enqueue(c);
      ctl.close();
    },
  });
}

describe('reading a byte stream', () => {
  it('decodes UTF-8 split across chunks, one byte at a time', async () => {
    const bytes = new TextEncoder().encode(sample);
    const chunks = Array.from(bytes, (b) => Uint8Array.of(b));
    const got: SSEFrame[] = [];
    await readSSE(byteStream(chunks), (f) => void got.push(f));
    expect(got).toEqual(sampleFrames);
  });

  it('stops at a frame the reader calls terminal', async () => {
    const got: string[] = [];
    const text = 'event: a\ndata: 1\n\nevent: done\ndata: 2\n\nevent: late\ndata: 3\n\n';
    await readSSE(byteStream([new TextEncoder().encode(text)]), (f) => {
      got.push(f.event);
      return f.event === 'done';
    });
    expect(got).toEqual(['a', 'done']);
  });

  it('rejects with the abort error when the signal aborts mid-stream', async () => {
    const ctl = new AbortController();
    const body = new ReadableStream<Uint8Array>({
      start(c) {
        c.enqueue(new TextEncoder().encode('data: 1\n\n'));
      },
    });
    const p = readSSE(body, () => ctl.abort(), ctl.signal);
    await expect(p).rejects.toMatchObject({ name: 'AbortError' });
  });
});

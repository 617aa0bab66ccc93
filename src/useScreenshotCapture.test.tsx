import { act, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { buildImageTurn, defaultSeedPlaceholder } from './screenshotChat';
import {
  pngDataUrlToBlob,
  useScreenshotCapture,
  type UseScreenshotCaptureOptions,
} from './useScreenshotCapture';

function Probe(p: UseScreenshotCaptureOptions) {
  useScreenshotCapture(p);
  return null;
}

function bridge() {
  let resolveListen: ((off: () => void) => void) | null = null;
  const off = vi.fn();
  const handlers: ((e: { event: string; payload: unknown }) => void)[] = [];
  const listen = vi.fn(
    (_e: string, h: (e: { event: string; payload: unknown }) => void) =>
      new Promise<() => void>((r) => {
        handlers.push(h);
        resolveListen = r;
      }),
  );
  window.__TOVI_NATIVE__ = { invoke: vi.fn(), listen };
  return { listen, off, handlers, ready: () => resolveListen?.(off) };
}

afterEach(() => {
  delete window.__TOVI_NATIVE__;
});

describe('screenshot capture subscription', () => {
  const opts = () => ({
    client: { uploadFile: vi.fn(async (f: File) => ({ id: 'up-1', name: f.name })) },
    send: vi.fn(),
    focusComposer: vi.fn(),
  });

  it('subscribes once however often the caller renders', async () => {
    const b = bridge();
    const o = opts();
    const { rerender } = render(<Probe {...o} />);
    for (let i = 0; i < 5; i++) rerender(<Probe {...o} />);
    await act(async () => b.ready());
    expect(b.listen).toHaveBeenCalledTimes(1);
    expect(b.listen).toHaveBeenCalledWith('screenshot-captured', expect.any(Function));
  });

  it('ends a subscription that comes into place after unmount', async () => {
    const b = bridge();
    const { unmount } = render(<Probe {...opts()} />);
    unmount();
    await act(async () => b.ready());
    expect(b.off).toHaveBeenCalledTimes(1);
  });

  it('drops an upload that completes after unmount', async () => {
    const b = bridge();
    const o = opts();
    let finish!: (a: { id: string; name: string }) => void;
    o.client.uploadFile.mockImplementation(() => new Promise((r) => (finish = r)));
    const { unmount } = render(<Probe {...o} />);
    await act(async () => b.ready());
    await act(async () =>
      b.handlers[0]!({
        event: 'screenshot-captured',
        payload: { dataUrl: 'data:image/png;base64,AAAA', name: 'screenshot.png' },
      }),
    );
    unmount();
    await act(async () => finish({ id: 'late', name: 'screenshot.png' }));
    expect(o.send).not.toHaveBeenCalled();
    expect(o.focusComposer).not.toHaveBeenCalled();
  });

  it('does nothing when disabled', () => {
    const b = bridge();
    render(<Probe {...opts()} enabled={false} />);
    expect(b.listen).not.toHaveBeenCalled();
  });
});

describe('screenshot turn and decoding', () => {
  it('carries the attachment without text and the seed unless one is given', () => {
    expect(
      buildImageTurn({ attachment: { id: 'a', name: 'screenshot.png', text: 'ignored' } }),
    ).toEqual({
      messages: [{ role: 'user', content: defaultSeedPlaceholder() }],
      attachments: [{ id: 'a', name: 'screenshot.png', text: '' }],
    });
    expect(buildImageTurn({ attachment: { name: 'x' }, seedText: '' }).messages[0]!.content).toBe(
      '',
    );
  });

  it('decodes a PNG data URL locally and refuses anything else', async () => {
    const blob = pngDataUrlToBlob('data:image/png;base64,AAEC');
    expect(blob.type).toBe('image/png');
    expect([...new Uint8Array(await blob.arrayBuffer())]).toEqual([0, 1, 2]);
    for (const bad of [
      'https://example.com/a.png',
      'data:image/png,raw',
      'data:text/html;base64,PGI+',
    ]) {
      expect(() => pngDataUrlToBlob(bad)).toThrow('screenshot is not a PNG data URL');
    }
  });
});

import { useEffect } from 'react';
import type { Attachment } from './api';
import { listenNative } from './native';
import { buildImageTurn, type ImageTurn } from './screenshotChat';

export const SCREENSHOT_EVENT = 'screenshot-captured';
const PNG_DATA_URL_PREFIX = 'data:image/png;base64,';

export interface ScreenshotPayload {
  dataUrl: string;
  name: string;
}

export interface UseScreenshotCaptureOptions {
  client: { uploadFile: (file: File) => Promise<Attachment> };
  createChat?: () => void;
  send: (turn: ImageTurn) => void;
  focusComposer: () => void;
  dataUrlToBlob?: (dataUrl: string) => Blob | Promise<Blob>;
  enabled?: boolean;
}

/**
 * Decodes a PNG data URL locally. Anything but a base64 PNG data URL is refused, so
 * an event can never make the page fetch an address of its choosing.
 */
export function pngDataUrlToBlob(dataUrl: string): Blob {
  if (typeof dataUrl !== 'string' || !dataUrl.startsWith(PNG_DATA_URL_PREFIX)) {
    throw new Error('screenshot is not a PNG data URL');
  }
  const bin = atob(dataUrl.slice(PNG_DATA_URL_PREFIX.length));
  const bytes = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
  return new Blob([bytes], { type: 'image/png' });
}

/** One subscription to the shell's screenshot event for as long as the caller is mounted. */
export function useScreenshotCapture({
  client,
  createChat,
  send,
  focusComposer,
  dataUrlToBlob = pngDataUrlToBlob,
  enabled = true,
}: UseScreenshotCaptureOptions): void {
  useEffect(() => {
    if (!enabled) return;
    let ended = false;
    let unlisten: (() => void) | null = null;

    const handle = async (payload: ScreenshotPayload) => {
      try {
        const { dataUrl, name } = payload;
        const blob = await dataUrlToBlob(dataUrl);
        const file = new File([blob], name, { type: 'image/png' });
        const attachment = await client.uploadFile(file);
        if (ended) return;
        createChat?.();
        send(buildImageTurn({ attachment }));
        focusComposer();
      } catch (err) {
        console.error('screenshot capture handling failed', err);
      }
    };

    listenNative<ScreenshotPayload>(
      SCREENSHOT_EVENT,
      (p) => void handle(p ?? ({} as ScreenshotPayload)),
    ).then(
      (off) => {
        if (ended) off();
        else unlisten = off;
      },
      (err: unknown) => console.error('screenshot capture handling failed', err),
    );
    return () => {
      ended = true;
      unlisten?.();
    };
  }, [client, createChat, send, focusComposer, dataUrlToBlob, enabled]);
}

import type { Attachment, Client } from '../../api';

export const OCR_POLL_INTERVAL_MS = 1500;
export const OCR_RESOLVE_DEADLINE_MS = 60_000;

export interface OcrDeps {
  now?: () => number;
  sleep?: (ms: number) => Promise<void>;
}

const defaultSleep = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));

/**
 * Waits for the bridge's text of one chip. Never throws and never blocks longer
 * than the deadline: a failure or a timeout settles the chip without new text.
 */
export async function resolveAttachmentOcr(
  client: Pick<Client, 'ocrAttachmentText'>,
  chip: Attachment,
  { now = Date.now, sleep = defaultSleep }: OcrDeps = {},
): Promise<Attachment> {
  if (!chip.ocrPending || !chip.id) return chip;
  const deadline = now() + OCR_RESOLVE_DEADLINE_MS;
  while (now() < deadline) {
    let res;
    try {
      res = await client.ocrAttachmentText(chip.id);
    } catch {
      return { ...chip, ocrPending: false };
    }
    if (res.state === 'done') return { ...chip, ocrPending: false, text: res.text ?? chip.text };
    if (res.state !== 'pending') return { ...chip, ocrPending: false };
    await sleep(OCR_POLL_INTERVAL_MS);
  }
  return { ...chip, ocrPending: false };
}

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { OCRTextResult } from '../../api';
import { OCR_POLL_INTERVAL_MS, resolveAttachmentOcr } from './ocr';

function client(answers: (OCRTextResult | Error)[]) {
  const ocrAttachmentText = vi.fn(async () => {
    const next = answers.length > 1 ? answers.shift()! : answers[0]!;
    if (next instanceof Error) throw next;
    return next;
  });
  return { ocrAttachmentText };
}

const chip = { id: 'att-1', name: 'scan.pdf', text: 'own', ocrPending: true };

describe('attachment text extraction', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it('asks at once, then every 1.5 s until a final state', async () => {
    const c = client([
      { state: 'pending' },
      { state: 'pending' },
      { state: 'done', text: 'extracted' },
    ]);
    const done = resolveAttachmentOcr(c, chip);
    await vi.advanceTimersByTimeAsync(0);
    expect(c.ocrAttachmentText).toHaveBeenCalledTimes(1);
    expect(c.ocrAttachmentText).toHaveBeenCalledWith('att-1');
    await vi.advanceTimersByTimeAsync(OCR_POLL_INTERVAL_MS - 1);
    expect(c.ocrAttachmentText).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(c.ocrAttachmentText).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(OCR_POLL_INTERVAL_MS);
    await expect(done).resolves.toEqual({ ...chip, ocrPending: false, text: 'extracted' });
  });

  it.each([
    ['done without text keeps the chip text', { state: 'done' } as OCRTextResult, 'own'],
    ['failed keeps the chip text', { state: 'failed', text: 'ignored' } as OCRTextResult, 'own'],
    ['a failed request keeps the chip text', new Error('attachment text: 500'), 'own'],
  ])('%s', async (_n, answer, text) => {
    const out = resolveAttachmentOcr(client([answer]), chip);
    await vi.advanceTimersByTimeAsync(0);
    await expect(out).resolves.toEqual({ ...chip, ocrPending: false, text });
  });

  it('gives up after 60 s without new text', async () => {
    const c = client([{ state: 'pending' }]);
    let settled: unknown;
    void resolveAttachmentOcr(c, chip).then((v) => (settled = v));
    await vi.advanceTimersByTimeAsync(59_000);
    expect(settled).toBeUndefined();
    await vi.advanceTimersByTimeAsync(1_600);
    expect(settled).toEqual({ ...chip, ocrPending: false });
    // 0 s, 1.5 s, … 58.5 s: forty questions fit into the minute.
    expect(c.ocrAttachmentText).toHaveBeenCalledTimes(40);
  });

  it.each([
    ['not extracting', { name: 'a.txt', id: 'x' }],
    ['without an id', { name: 'a.txt', ocrPending: true }],
  ])('returns a chip %s unchanged without asking', async (_n, c) => {
    const api = client([{ state: 'done', text: 't' }]);
    await expect(resolveAttachmentOcr(api, c)).resolves.toBe(c);
    expect(api.ocrAttachmentText).not.toHaveBeenCalled();
  });
});

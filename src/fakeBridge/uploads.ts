import type { Attachment, OCRTextResult } from '../api';
import type { FakeState } from './state';
import { randomHex } from './util';

export const ATTACHMENT_TEXT_LIMIT = 4096;

const DOCUMENT_EXTENSIONS = /\.(png|jpe?g|webp|gif|bmp|tiff?|pdf)$/i;

/** Images and PDFs go to text recognition; everything else is read as text. */
export function isDocumentLike(file: { name: string; type: string }): boolean {
  return (
    file.type.startsWith('image/') ||
    file.type === 'application/pdf' ||
    DOCUMENT_EXTENSIONS.test(file.name)
  );
}

async function readText(file: File): Promise<string> {
  try {
    if (typeof file.text === 'function') return await file.text();
    return await new Promise<string>((resolve, reject) => {
      const reader = new FileReader();
      reader.onload = () => resolve(typeof reader.result === 'string' ? reader.result : '');
      reader.onerror = () => reject(reader.error);
      reader.readAsText(file);
    });
  } catch {
    return '';
  }
}

/** Every upload gets an id of its own, so two files in one chat never share extracted text. */
function nextAttachmentId(s: FakeState): string {
  let id: string;
  do id = `att-fake${randomHex(8)}`;
  while (s.attachmentIds.has(id));
  s.attachmentIds.add(id);
  return id;
}

export async function uploadFile(s: FakeState, file: File): Promise<Attachment> {
  const documentLike = isDocumentLike(file);
  const text = documentLike ? '' : await readText(file);
  const attachment: Attachment = {
    id: nextAttachmentId(s),
    name: file.name,
    size: file.size,
    mime: file.type,
  };
  if (text !== '') attachment.text = text.slice(0, ATTACHMENT_TEXT_LIMIT);
  attachment.ocrPending = s.ocrEnabled && documentLike && text === '';
  return attachment;
}

export function ocrAttachmentText(): OCRTextResult {
  return {
    state: 'done',
    text: '(demo OCR) extracted text from the attached image',
    source: 'ocr-ollama',
  };
}

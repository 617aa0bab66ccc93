import type { Attachment, ChatAttachment, ChatMessage } from './api';

export function defaultSeedPlaceholder(): string {
  return 'I captured this screenshot — what does it show, and what should I look at?';
}

export interface ImageTurn {
  messages: ChatMessage[];
  attachments: ChatAttachment[];
}

/**
 * The screenshot's turn. The attachment travels without text on purpose: the
 * bridge hands a vision model the image itself only when no text comes with it.
 */
export function buildImageTurn({
  attachment,
  seedText,
}: {
  attachment: Attachment;
  seedText?: string;
}): ImageTurn {
  return {
    messages: [{ role: 'user', content: seedText ?? defaultSeedPlaceholder() }],
    attachments: [{ id: attachment.id, name: attachment.name, text: '' }],
  };
}

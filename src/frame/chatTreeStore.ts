import type { ChatTree } from '../api';
import { ValueStore } from '../kit';

/**
 * The chat tree of the page, outside React: each part of the frame reads its own
 * slice through `useStoreSelector`, so a streaming write re-renders only the parts
 * whose slice it changed. A write that gives back the same tree notifies nobody.
 */
export class ChatTreeStore extends ValueStore<ChatTree | null> {
  constructor() {
    super(null);
  }
}

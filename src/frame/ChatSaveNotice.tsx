import { useSyncExternalStore } from 'react';
import type { ChatTreeSaver } from './chatTreeSaver';

/**
 * The lasting notice of a chat tree that repeatedly failed to save. It stays
 * until a write succeeds, since a reload would lose what was not written.
 */
export function ChatSaveNotice({ saver }: { saver: ChatTreeSaver }) {
  const save = useSyncExternalStore(saver.subscribe, saver.getSnapshot);
  if (save.status !== 'failing') return null;
  return (
    <div className="banner banner--alert chat-save-notice" role="alert">
      <span>
        Changes to your chats are not being saved. tovi keeps trying; do not reload the page until
        this notice is gone. <span className="chat-save-notice__detail">({save.message})</span>
      </span>
      <button type="button" className="btn" onClick={() => void saver.flush()}>
        Try now
      </button>
    </div>
  );
}

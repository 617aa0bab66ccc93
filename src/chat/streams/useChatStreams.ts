import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import type { Client } from '../../api';
import { ChatStreamManager, type ChatStreamsApi, type ChatTreeSetter } from './ChatStreamManager';

export interface UseChatStreamsOptions {
  /** Only its `chat` operation is used. */
  client: Pick<Client, 'chat'>;
  setChatTree: ChatTreeSetter;
  /** The chat the root treats as active; empty when none. */
  activeChatId: string;
}

/** The root's one stream manager; it lives as long as the component that calls this. */
export function useChatStreams({
  client,
  setChatTree,
  activeChatId,
}: UseChatStreamsOptions): ChatStreamsApi {
  const deps = useRef({ client, setChatTree });
  deps.current = { client, setChatTree };
  const [manager] = useState(
    () =>
      new ChatStreamManager(
        { client: () => deps.current.client, setChatTree: () => deps.current.setChatTree },
        activeChatId,
      ),
  );
  // The mirror follows the active chat one render later; markSeen moves it at once.
  useEffect(() => {
    manager.setViewed(activeChatId);
  }, [manager, activeChatId]);
  const snap = useSyncExternalStore(manager.subscribe, manager.getSnapshot, manager.getSnapshot);
  return useMemo(
    () => ({
      streams: snap.streams,
      pendingActivity: snap.pendingActivity,
      // Bound per snapshot so consumers that memoise on them redraw when marks move.
      busy: (id: string) => snap.streams[id] === 'running',
      hasNewActivity: (id: string) => snap.pendingActivity[id] === true,
      setTurnsFor: manager.setTurnsFor,
      streamChat: manager.streamChat,
      stop: manager.stop,
      markSeen: manager.markSeen,
      dispose: manager.dispose,
    }),
    [manager, snap],
  );
}

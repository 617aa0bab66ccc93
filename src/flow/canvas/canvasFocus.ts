// Which canvas element is under the pointer and which has the keyboard focus, for the parts
// drawn only while one is.
import { createContext, useCallback, useContext } from 'react';
import { ValueStore, constantStore, useStoreSelector, type ExternalStore } from '../../kit';

/** Canvas elements as "edge:<id>" or "node:<id>". */
export interface CanvasActive {
  hovered: string | null;
  focused: string | null;
}

const NONE: CanvasActive = { hovered: null, focused: null };

/** The editor's store of the hovered and the focused element. */
export function canvasActiveStore(): ValueStore<CanvasActive> {
  return new ValueStore(NONE);
}

export const CanvasActiveContext = createContext<ExternalStore<CanvasActive>>(constantStore(NONE));

/** The canvas element an element belongs to, in the form of `CanvasActive`. */
export function canvasElementOf(el: EventTarget | null): string | null {
  if (!(el instanceof Element)) return null;
  const item = el.closest('.react-flow__edge, .react-flow__node');
  const id = item?.getAttribute('data-id');
  if (!item || id == null) return null;
  return `${item.classList.contains('react-flow__node') ? 'node' : 'edge'}:${id}`;
}

/** Whether the canvas element `key` is hovered or has the focus. */
export function useCanvasActive(key: string): boolean {
  const store = useContext(CanvasActiveContext);
  return useStoreSelector(
    store,
    useCallback((a: CanvasActive) => a.hovered === key || a.focused === key, [key]),
  );
}

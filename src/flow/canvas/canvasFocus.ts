// Which canvas element has the keyboard focus, for the parts drawn only while one has it.
import { createContext, useCallback, useContext } from 'react';
import { constantStore, useStoreSelector, type ExternalStore } from '../../kit';

/**
 * The canvas element that holds the keyboard focus, as "edge:<id>" or "node:<id>", or null. The
 * editor keeps it; an edge or node draws its "+" while it (or the "+" itself) has the focus.
 */
export const CanvasFocusContext = createContext<ExternalStore<string | null>>(constantStore(null));

/** The canvas element an element belongs to, in the form of `CanvasFocusContext`. */
export function canvasElementOf(el: EventTarget | null): string | null {
  if (!(el instanceof Element)) return null;
  const item = el.closest('.react-flow__edge, .react-flow__node');
  const id = item?.getAttribute('data-id');
  if (!item || id == null) return null;
  return `${item.classList.contains('react-flow__node') ? 'node' : 'edge'}:${id}`;
}

/** Whether the canvas element `key` has the focus. */
export function useHasCanvasFocus(key: string): boolean {
  const store = useContext(CanvasFocusContext);
  return useStoreSelector(
    store,
    useCallback((focused: string | null) => focused === key, [key]),
  );
}

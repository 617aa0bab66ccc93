import {
  useCallback,
  useEffect,
  useRef,
  useState,
  type KeyboardEvent as ReactKeyboardEvent,
  type PointerEvent as ReactPointerEvent,
} from 'react';

export const PREVIEW_MIN_WIDTH = 360;
export const PREVIEW_MAX_WIDTH = 1200;
const DEFAULT_INITIAL = 560;
const KEY_STEP = 16;
const KEY_STEP_LARGE = 64;
/** A chat column of at least 360 pixels plus the 16-pixel gap. */
const CHAT_COLUMN_RESERVE = PREVIEW_MIN_WIDTH + 16;

export function clampWidth(
  width: number,
  min = PREVIEW_MIN_WIDTH,
  max = PREVIEW_MAX_WIDTH,
): number {
  if (Number.isNaN(width) || typeof width !== 'number') return min;
  return Math.min(max, Math.max(min, width));
}

/**
 * Widest a right-hand column may be in a split container of the given width:
 * room for a chat column of 360 while there is some, else the column's own
 * minimum, so that in a narrow window the chat keeps all the rest.
 */
export function splitColumnMax(containerWidth: number): number {
  return Math.max(
    PREVIEW_MIN_WIDTH,
    Math.min(PREVIEW_MAX_WIDTH, containerWidth - CHAT_COLUMN_RESERVE),
  );
}

export interface ColumnResizeOptions {
  storageKey?: string;
  initial?: number;
  min?: number;
  max?: number;
  /** The pane sits on the right: dragging left widens it. */
  invert?: boolean;
  label?: string;
}

export interface ColumnHandleProps {
  onPointerDown: (e: ReactPointerEvent<HTMLElement>) => void;
  onKeyDown: (e: ReactKeyboardEvent<HTMLElement>) => void;
  role: 'separator';
  'aria-orientation': 'vertical';
  'aria-label': string;
  'aria-valuenow': number;
  'aria-valuemin': number;
  'aria-valuemax': number;
  tabIndex: number;
}

export interface ColumnResize {
  width: number;
  dragging: boolean;
  handleProps: ColumnHandleProps;
}

function readStored(key: string | undefined, initial: number, min: number, max: number): number {
  if (!key) return initial;
  try {
    const raw = window.localStorage.getItem(key);
    if (raw === null || raw.trim() === '') return initial;
    const n = Number(raw);
    return Number.isFinite(n) ? clampWidth(n, min, max) : initial;
  } catch {
    return initial;
  }
}

export function useColumnResize({
  storageKey,
  initial = DEFAULT_INITIAL,
  min = PREVIEW_MIN_WIDTH,
  max = PREVIEW_MAX_WIDTH,
  invert = true,
  label = 'Resize preview',
}: ColumnResizeOptions = {}): ColumnResize {
  const [width, setWidth] = useState(() => readStored(storageKey, initial, min, max));
  const [dragging, setDragging] = useState(false);
  const bounds = useRef({ min, max, invert });
  bounds.current = { min, max, invert };
  const current = useRef(width);
  current.current = width;
  const endDrag = useRef<(() => void) | null>(null);

  // A narrowing container must never leave the column wider than it allows.
  useEffect(() => {
    setWidth((w) => (w < min ? min : w > max ? max : w));
  }, [min, max]);

  useEffect(() => {
    if (!storageKey) return;
    try {
      window.localStorage.setItem(storageKey, String(width));
    } catch {
      // The width then lives only in memory.
    }
  }, [storageKey, width]);

  useEffect(() => () => endDrag.current?.(), []);

  const onPointerDown = useCallback((e: ReactPointerEvent<HTMLElement>) => {
    if (e.button !== 0) return;
    e.preventDefault();
    endDrag.current?.();
    const startX = e.clientX;
    const startW = current.current;
    const move = (ev: PointerEvent) => {
      if (ev.buttons === 0) {
        // The release happened outside the window.
        stop();
        return;
      }
      const { min: lo, max: hi, invert: inv } = bounds.current;
      const dx = ev.clientX - startX;
      setWidth(clampWidth(inv ? startW - dx : startW + dx, lo, hi));
    };
    const stop = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', stop);
      window.removeEventListener('pointercancel', stop);
      endDrag.current = null;
      setDragging(false);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', stop);
    window.addEventListener('pointercancel', stop);
    endDrag.current = stop;
    setDragging(true);
  }, []);

  const onKeyDown = useCallback((e: ReactKeyboardEvent<HTMLElement>) => {
    const { min: lo, max: hi, invert: inv } = bounds.current;
    const step = e.shiftKey ? KEY_STEP_LARGE : KEY_STEP;
    const widen = inv ? 'ArrowLeft' : 'ArrowRight';
    const narrow = inv ? 'ArrowRight' : 'ArrowLeft';
    let next: ((w: number) => number) | null = null;
    if (e.key === widen) next = (w) => w + step;
    else if (e.key === narrow) next = (w) => w - step;
    else if (e.key === 'Home') next = () => (inv ? hi : lo);
    else if (e.key === 'End') next = () => (inv ? lo : hi);
    if (!next) return;
    e.preventDefault();
    const f = next;
    setWidth((w) => clampWidth(f(w), lo, hi));
  }, []);

  return {
    width,
    dragging,
    handleProps: {
      onPointerDown,
      onKeyDown,
      role: 'separator',
      'aria-orientation': 'vertical',
      'aria-label': label,
      'aria-valuenow': width,
      'aria-valuemin': min,
      'aria-valuemax': max,
      tabIndex: 0,
    },
  };
}

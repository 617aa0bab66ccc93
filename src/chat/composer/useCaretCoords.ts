import { useLayoutEffect, useState, type RefObject } from 'react';
import { computeCaretCoords, type CaretCoords } from './mentions';

const COPIED = [
  'fontFamily',
  'fontSize',
  'fontWeight',
  'lineHeight',
  'letterSpacing',
  'paddingTop',
  'paddingRight',
  'paddingBottom',
  'paddingLeft',
  'borderTopWidth',
  'borderRightWidth',
  'borderBottomWidth',
  'borderLeftWidth',
  'boxSizing',
  'whiteSpace',
  'wordWrap',
  'width',
] as const;

/** Viewport position of character `index` of the text area, through a hidden mirror. */
export function measureCaret(el: HTMLTextAreaElement, index: number): CaretCoords | null {
  const box = el.getBoundingClientRect();
  if (box.width === 0 && box.height === 0) return null;
  const cs = getComputedStyle(el);
  const mirror = document.createElement('div');
  const st = mirror.style as unknown as Record<string, string>;
  for (const k of COPIED) st[k] = (cs as unknown as Record<string, string>)[k] ?? '';
  Object.assign(mirror.style, {
    position: 'absolute',
    top: '0',
    left: '0',
    visibility: 'hidden',
    height: 'auto',
    overflow: 'hidden',
    whiteSpace: 'pre-wrap',
    wordWrap: 'break-word',
  });
  mirror.textContent = index >= 0 ? el.value.slice(0, index) : '';
  const marker = document.createElement('span');
  marker.textContent = '\u200b';
  mirror.appendChild(marker);
  document.body.appendChild(mirror);
  const m = marker.getBoundingClientRect();
  const mb = mirror.getBoundingClientRect();
  mirror.remove();
  return computeCaretCoords({
    textareaRect: { top: box.top, left: box.left },
    markerRect: { top: m.top - mb.top, left: m.left - mb.left },
  });
}

/** Measured only when the index changes: the mirror forces a layout. */
export function useCaretCoords(
  ref: RefObject<HTMLTextAreaElement | null>,
  index: number,
): CaretCoords | null {
  const [coords, setCoords] = useState<CaretCoords | null>(null);
  useLayoutEffect(() => {
    const el = ref.current;
    setCoords(el && index >= 0 ? measureCaret(el, index) : null);
  }, [ref, index]);
  return coords;
}

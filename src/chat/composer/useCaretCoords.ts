import { useLayoutEffect, useState, type RefObject } from 'react';
import { computeCaretCoords, type CaretCoords, type CaretMetrics } from './mentions';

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

type MarkerOffset = CaretMetrics['markerRect'];

/** Offset of character `index` inside the unscrolled text, through a hidden mirror. */
export function measureMarker(el: HTMLTextAreaElement, index: number): MarkerOffset | null {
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
  return { top: m.top - mb.top, left: m.left - mb.left, height: m.height };
}

/** Viewport position of a measured marker, with the text area's current box and scroll. */
function placeMarker(el: HTMLTextAreaElement, marker: MarkerOffset | null): CaretCoords | null {
  if (!marker) return null;
  const box = el.getBoundingClientRect();
  return computeCaretCoords({
    textareaRect: { top: box.top, left: box.left, width: box.width, height: box.height },
    markerRect: marker,
    scroll: { top: el.scrollTop, left: el.scrollLeft },
  });
}

/**
 * The mirror (which forces a layout) runs only when the index changes; scrolling the
 * text area only moves the measured point.
 */
export function useCaretCoords(
  ref: RefObject<HTMLTextAreaElement | null>,
  index: number,
): CaretCoords | null {
  const [coords, setCoords] = useState<CaretCoords | null>(null);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el || index < 0) {
      setCoords(null);
      return;
    }
    const marker = measureMarker(el, index);
    const update = () => setCoords(placeMarker(el, marker));
    update();
    el.addEventListener('scroll', update);
    return () => el.removeEventListener('scroll', update);
  }, [ref, index]);
  return coords;
}
